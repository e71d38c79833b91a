#pragma once
// A dialog needs a display. Without one (no X11 or Wayland display and no
// Qt platform chosen by hand) the program says so and names its command
// line instead of letting Qt abort.
#include <optional>
#include <string>

// The text to print when no display is available, or nothing when a
// dialog can be shown. `command_line` is e.g. "reelcart build".
std::optional<std::string> missing_display_message(const std::string& program,
                                                   const std::string& command_line);

// A display that is named but cannot be reached (DISPLAY=:99 with no server
// there) makes Qt abort while the application starts. While this object
// lives, that abort becomes the same pointer to the command line, with exit
// status 1. Keep it only around the construction of the QApplication.
class UnreachableDisplayGuard {
public:
    UnreachableDisplayGuard(const std::string& program, const std::string& command_line);
    ~UnreachableDisplayGuard();
    UnreachableDisplayGuard(const UnreachableDisplayGuard&) = delete;
    UnreachableDisplayGuard& operator=(const UnreachableDisplayGuard&) = delete;
};
