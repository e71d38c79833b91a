/*
 * Runs the make window in a Qt application until its event loop ends, with a status of 0, or 1
 * when a timed run made no cartridge or could not write its screenshot. A video given at the start
 * is opened and made at once; on_done, set only with a quit time, ends such a run.
 */
#include "make_window_main.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

#include "make_window.h"
#include "qt_application.h"
#include "window_screenshot.h"

int run_make_window(int argc, char** argv, const MakeWindowStart& start)
{
    return run_qt_application(argc, argv, "reelcart", "reelcart make", [&](QApplication& app) {
        MakeWindow window(start);
        int status = 0;
        // With --quit-after the window closes on its own once the cartridge has
        // played that long (or at once when none was made), for scripts.
        if (start.player.quit_after > 0)
            window.on_done = [&](bool made) {
                if (!made) {
                    std::fprintf(stderr, "%s\n", window.message().toStdString().c_str());
                    status = 1;
                    window.close();
                    return;
                }
                // The wait starts when on_done is called, not when the window opens: 2.5 s becomes
                // 2500 ms.
                QTimer::singleShot(static_cast<int>(start.player.quit_after * 1000), &window, [&] {
                    if (!start.player.screenshot.empty() && !save_window_screenshot(window, start.player.screenshot)) {
                        std::fprintf(stderr, "reelcart: %s: cannot write the screenshot\n", start.player.screenshot.c_str());
                        status = 1;
                    }
                    window.close();
                });
            };
        window.show();
        // A video that cannot be opened gets no make(), so a timed run calls on_done itself, from
        // a zero timer: by then exec() has the loop running and the close can end it.
        if (!start.video.empty() && window.open_video(QString::fromStdString(start.video))) window.make();
        else if (!start.video.empty() && start.player.quit_after > 0)
            QTimer::singleShot(0, &window, [&] { window.on_done(false); });
        app.exec();
        return status;
    });
}
