#include "virtual_display.h"

#include <cstdlib>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

VirtualDisplay::VirtualDisplay()
{
    // A display number of this process's own, clear of a desktop's :0.
    for (int attempt = 0; attempt < 20 && name_.empty(); ++attempt) {
        const int number = 200 + static_cast<int>((::getpid() + attempt * 7) % 700);
        const std::string display = ":" + std::to_string(number);
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        if (std::filesystem::exists(socket) || std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock"))
            continue;
        server_ = ::fork();
        if (server_ == 0) {
            ::execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        for (int wait = 0; wait < 100; ++wait) {
            int status = 0;
            if (::waitpid(server_, &status, WNOHANG) == server_) {
                server_ = -1;
                break;
            }
            if (std::filesystem::exists(socket)) {
                name_ = display;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (name_.empty() && server_ > 0) {
            ::kill(server_, SIGTERM);
            int status = 0;
            ::waitpid(server_, &status, 0);
            server_ = -1;
        }
    }
}

VirtualDisplay::~VirtualDisplay()
{
    if (server_ <= 0) return;
    ::kill(server_, SIGTERM);
    int status = 0;
    ::waitpid(server_, &status, 0);
}

std::vector<std::pair<std::string, std::optional<std::string>>> VirtualDisplay::environment() const
{
    std::vector<std::pair<std::string, std::optional<std::string>>> variables{
        {"DISPLAY", name_},
        {"QT_QPA_PLATFORM", "xcb"},
        {"WAYLAND_DISPLAY", std::nullopt},
        {"LSAN_OPTIONS", std::string("suppressions=") + DISPLAY_LIBRARY_LEAKS}};
    // libxkbcommon-x11 hands strndup a keymap name that is not terminated
    // within its length, which the sanitizer's strict string checks take
    // for an overflow of the system library's own buffer.
    if (const char* asan = std::getenv("ASAN_OPTIONS"); asan != nullptr)
        variables.emplace_back("ASAN_OPTIONS", std::string(asan) + ":strict_string_checks=0");
    return variables;
}
