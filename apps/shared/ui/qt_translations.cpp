#include "qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool install_qt_translations(QCoreApplication& app, const QLocale& locale)
{
    // Owned by the application: a translator must outlive every window.
    auto* translator = new QTranslator(&app);
    // "qt" gathers the catalogs of the Qt modules, "qtbase" among them.
    if (!translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
