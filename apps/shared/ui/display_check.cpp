/*
 * Decides from environment variables alone whether a dialog can be shown, and replaces Qt's abort
 * text when a named display does not answer. The guard's constructor fills the file-level message
 * and handler variables, which the installed handler reads, and its destructor puts the earlier
 * handler back. Because that state is shared, only one guard may live at a time.
 */
#include "display_check.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QtGlobal>

namespace {
// A variable that exists but is empty counts as not set, so DISPLAY= does not pass for a display.
bool set(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

std::string display_text(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::string(name) + "=" + value : std::string();
}

// What the guard prints; a Qt message handler is a plain function.
std::string unreachable_message;
QtMessageHandler previous_handler = nullptr;

void handle_qt_message(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        // _Exit skips destructors and stream flushing, hence the explicit flush; ending here keeps
        // Qt from reaching its abort.
        std::fputs(unreachable_message.c_str(), stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    // The platform plugin's complaints before the abort say the same less clearly.
    if (context.category != nullptr && std::strncmp(context.category, "qt.qpa", 6) == 0) return;
    if (previous_handler != nullptr) previous_handler(type, context, text);
}
}  // namespace

UnreachableDisplayGuard::UnreachableDisplayGuard(const std::string& program, const std::string& command_line)
{
    std::string named = display_text("DISPLAY");
    const std::string wayland = display_text("WAYLAND_DISPLAY");
    // With both set, the list reads like "DISPLAY=:99, WAYLAND_DISPLAY=wayland-0".
    if (!wayland.empty()) named += (named.empty() ? "" : ", ") + wayland;
    unreachable_message = program + ": cannot reach the display (" + named + ") to show the dialog.\n" +
                          "Use the command line instead: \"" + command_line + "\" (see \"" + command_line +
                          " --help\").\n";
    // Installed last, so the handler cannot run before its message is complete.
    previous_handler = qInstallMessageHandler(handle_qt_message);
}

UnreachableDisplayGuard::~UnreachableDisplayGuard() { qInstallMessageHandler(previous_handler); }

std::optional<std::string> missing_display_message(const std::string& program,
                                                   const std::string& command_line)
{
    if (set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM")) return std::nullopt;
    return program + ": no display to show the dialog on (DISPLAY and WAYLAND_DISPLAY are not set).\n" +
           "Use the command line instead: \"" + command_line + "\" (see \"" + command_line +
           " --help\").\n";
}
