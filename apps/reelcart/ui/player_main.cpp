/*
 * Shows the player window and runs Qt's event loop until it ends, while the window's own timer
 * drives the play. With a quit time, a single timer writes the screenshot if one is asked for,
 * reports how the play kept time and closes the window; a screenshot that fails makes the status
 * 1.
 */
#include "player_main.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

#include "player_window.h"
#include "qt_application.h"
#include "window_screenshot.h"

int run_player(int argc, char** argv, const PlayerStart& start)
{
    return run_qt_application(argc, argv, "reelcart", "reelcart preview", [&](QApplication& app) {
        PlayerWindow window(start);
        window.show();
        int status = 0;
        // With 0 no timer is set, and the window stays until the user closes it.
        if (start.quit_after > 0)
            QTimer::singleShot(static_cast<int>(start.quit_after * 1000), &window, [&] {
                // The picture is taken before close(), while the window still shows.
                if (!start.screenshot.empty() && !save_window_screenshot(window, start.screenshot)) {
                    std::fprintf(stderr, "reelcart: %s: cannot write the screenshot\n", start.screenshot.c_str());
                    status = 1;
                }
                // A timed run says how it kept time, for whoever timed it.
                std::fprintf(stderr, "reelcart: played %llu ticks in %.2f s by %s, %d sound underruns\n",
                             static_cast<unsigned long long>(window.heard_ticks()), window.playing_seconds(),
                             window.has_sound() ? "the sound device's clock" : "the wall clock (silent)",
                             window.underruns());
                window.close();
            });
        app.exec();
        return status;
    });
}
