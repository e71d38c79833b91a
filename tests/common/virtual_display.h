#pragma once
// An X display of the test's own (Xvfb, 1024 x 768 in 24-bit colour), so
// that a window can be shown and photographed where no desktop runs. Ends
// with the object.
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":N" once the server accepts windows; "" when Xvfb could not start.
    const std::string& name() const { return name_; }
    // The variables a program run on this display gets: DISPLAY, Qt's X11
    // platform, no Wayland, and the leak checker told of the system
    // libraries' own (see display_library_leaks.supp).
    std::vector<std::pair<std::string, std::optional<std::string>>> environment() const;

private:
    pid_t server_ = -1;
    std::string name_;
};
