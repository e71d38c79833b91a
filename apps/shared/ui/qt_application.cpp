/*
 * Checks for a display, constructs the application under the guard, loads Qt's translations and
 * only then hands over to the caller's function.
 */
#include "qt_application.h"

#include <QApplication>

#include <cstdio>
#include <optional>

#include "display_check.h"
#include "qt_translations.h"

int run_qt_application(int argc, char** argv, const char* program, const char* command_line,
                       const std::function<int(QApplication&)>& run)
{
    if (const auto message = missing_display_message(program, command_line)) {
        std::fputs(message->c_str(), stderr);
        return 1;
    }
    // The optional lets the guard end right after the constructor, while app lives on; later fatal
    // messages then reach the usual handler.
    std::optional<UnreachableDisplayGuard> guard(std::in_place, program, command_line);
    QApplication app(argc, argv);
    guard.reset();
    install_qt_translations(app);
    return run(app);
}
