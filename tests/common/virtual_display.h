#pragma once
// An X display of the test's own (Xvfb, 1024 x 768 in 24-bit colour), so
// that a window can be shown and photographed where no desktop runs. Ends
// with the object.
#include <string>
#include <sys/types.h>

class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":N" once the server accepts windows; "" when Xvfb could not start.
    const std::string& name() const { return name_; }

private:
    pid_t server_ = -1;
    std::string name_;
};
