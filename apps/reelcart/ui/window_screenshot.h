#pragma once
// What a window shows, saved as a PNG: taken from the display itself where
// there is one (X11), else drawn by the window.
#include <string>

class QWidget;

bool save_window_screenshot(QWidget& window, const std::string& path);
