#include "display_check.h"

#include <cstdlib>

namespace {
bool set(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}
}  // namespace

std::optional<std::string> missing_display_message(const std::string& program,
                                                   const std::string& command_line)
{
    if (set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM")) return std::nullopt;
    return program + ": no display to show the dialog on (DISPLAY and WAYLAND_DISPLAY are not set).\n" +
           "Use the command line instead: \"" + command_line + "\" (see \"" + command_line +
           " --help\").\n";
}
