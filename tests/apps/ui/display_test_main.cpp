// The window tests that meet what a desktop gives (Qt's own file dialog,
// the desktop's services) run on an X display of their own: one Xvfb for
// the whole run, started before Qt looks for a display. Listing the tests
// needs none. The player in the window finds no sound server.
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "virtual_display.h"
#include "virtual_sound.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<VirtualDisplay> display;
    if (GTEST_FLAG_GET(list_tests)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else {
        display = std::make_unique<VirtualDisplay>();
        if (display->name().empty()) {
            std::fprintf(stderr, "Xvfb did not start (Debian package xvfb)\n");
            return 1;
        }
        // The sanitizer's settings for the display's libraries come with
        // the test's own environment; the rest is for this process.
        for (const auto& [name, value] : display->environment()) {
            if (name == "ASAN_OPTIONS" || name == "LSAN_OPTIONS") continue;
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }
    for (const auto& [name, value] : VirtualSound::no_sound_environment()) ::setenv(name.c_str(), value->c_str(), 1);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
