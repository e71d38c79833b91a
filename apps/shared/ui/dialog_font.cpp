#include "dialog_font.h"

#include <QStringList>

QFont dialog_font(const QString& windows_face, int points)
{
    QFont font;
    // Noto Sans CJK JP comes with Debian's fonts-noto-cjk; the other two are
    // its names on other systems.
    font.setFamilies(QStringList{windows_face, QStringLiteral("Noto Sans CJK JP"),
                                 QStringLiteral("Noto Sans JP"),
                                 QStringLiteral("Source Han Sans JP")});
    font.setPointSize(points);
    return font;
}

QFont main_dialog_font()
{
    return dialog_font(QStringLiteral("MS UI Gothic"), 9);
}

QFont progress_window_font()
{
    return dialog_font(QStringLiteral("MS Shell Dlg"), 8);
}
