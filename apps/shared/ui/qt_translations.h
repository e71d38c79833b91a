#pragma once
// Qt's own texts (the file dialog's buttons and labels, the message box's
// OK) in the user's language, from the catalogs the system installs with
// Qt, so that they match the Japanese dialogs for a Japanese user.
#include <QLocale>

class QCoreApplication;

// Installs Qt's catalog for `locale` into `app`, for the application's whole
// run; false when the system has none for it (the texts stay English).
bool install_qt_translations(QCoreApplication& app, const QLocale& locale = QLocale::system());
