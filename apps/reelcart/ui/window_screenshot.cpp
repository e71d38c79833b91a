/*
 * Under X11 the screen's own picture is tried first; if that gives none, or elsewhere, the widget
 * is drawn through grab() instead.
 */
#include "window_screenshot.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

bool save_window_screenshot(QWidget& window, const std::string& path)
{
    QPixmap shot;
    if (QGuiApplication::platformName() == QLatin1String("xcb") && window.screen() != nullptr)
        shot = window.screen()->grabWindow(window.winId());
    if (shot.isNull()) shot = window.grab();
    return shot.save(QString::fromStdString(path), "PNG");
}
