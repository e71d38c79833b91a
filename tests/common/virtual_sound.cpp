#include "virtual_sound.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr const char* sink_name = "virtual_sink";

bool on_path(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

void end_child(pid_t& child)
{
    if (child <= 0) return;
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    child = -1;
}

// This process's environment with some variables set anew (made before a
// fork, since the child of a process with threads may only exec).
class ChildEnvironment {
public:
    explicit ChildEnvironment(const std::vector<std::pair<std::string, std::string>>& set)
    {
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            bool replaced = false;
            for (const auto& [name, value] : set) replaced = replaced || text.rfind(name + "=", 0) == 0;
            if (!replaced) texts_.push_back(text);
        }
        for (const auto& [name, value] : set) texts_.push_back(name + "=" + value);
        for (std::string& text : texts_) pointers_.push_back(text.data());
        pointers_.push_back(nullptr);
    }
    char** get() { return pointers_.data(); }

private:
    std::vector<std::string> texts_;
    std::vector<char*> pointers_;
};

void run_child(const std::vector<std::string>& arguments, ChildEnvironment& environment)
{
    std::vector<char*> pointers;
    for (const std::string& argument : arguments) pointers.push_back(const_cast<char*>(argument.c_str()));
    pointers.push_back(nullptr);
    ::execvpe(pointers[0], pointers.data(), environment.get());
    ::_exit(127);
}

std::string output_of(const std::string& command)
{
    std::string output;
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) return output;
    char buffer[256];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    ::pclose(pipe);
    return output;
}

std::string text_of(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

VirtualSound::VirtualSound()
{
    installed_ = on_path("pulseaudio") && on_path("parec") && on_path("pactl");
    if (!installed_) {
        problem_ = "no sound server to play on: PulseAudio is not installed (Debian package pulseaudio)";
        return;
    }
    char name[] = "/tmp/reelcart-sound-XXXXXX";
    if (::mkdtemp(name) == nullptr) {
        problem_ = "cannot make a folder for the sound server";
        return;
    }
    folder_ = name;
    const std::string socket = folder_ + "/native";
    const std::string log = "--log-target=file:" + folder_ + "/server.log";
    const std::string protocol = "module-native-protocol-unix auth-anonymous=1 socket=" + socket;
    const std::string sink = std::string("module-null-sink sink_name=") + sink_name;
    // Its state and settings in the folder, none of the user's; the sink
    // before the socket, so that a client never finds it missing.
    ChildEnvironment environment({{"HOME", folder_}, {"XDG_RUNTIME_DIR", folder_}, {"PULSE_RUNTIME_PATH", folder_},
                                  {"PULSE_STATE_PATH", folder_}});
    const std::vector<std::string> arguments{"pulseaudio", "--daemonize=no", "-n", "--use-pid-file=no",
                                             "--exit-idle-time=-1", "--realtime=no", "--high-priority=no", log,
                                             "-L", sink, "-L", protocol};
    daemon_ = ::fork();
    if (daemon_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        run_child(arguments, environment);
    }
    for (int wait = 0; wait < 500 && server_.empty(); ++wait) {
        int status = 0;
        if (::waitpid(daemon_, &status, WNOHANG) == daemon_) {
            daemon_ = -1;
            break;
        }
        if (fs::exists(socket)) server_ = "unix:" + socket;
        else std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (server_.empty()) {
        end_child(daemon_);
        problem_ = "the sound server did not start: " + text_of(folder_ + "/server.log");
        return;
    }
    // With no client asking for less, the null sink renders 2 s ahead and
    // does not take it back when a stream joins (a sound card does): the
    // first sound would wait up to 2 s. A listener that asks for 20 ms keeps
    // the sink at a device's pace once the sink starts anew (suspended and
    // resumed), which drops what it had rendered ahead.
    pace_keeper_ = record("/dev/null", 8000);
    const std::string control = "pactl --server=" + server_ + " ";
    for (int wait = 0; wait < 250 && output_of(control + "list short source-outputs").empty(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    output_of(control + "suspend-sink " + sink_name + " 1");
    output_of(control + "suspend-sink " + sink_name + " 0");
}

VirtualSound::~VirtualSound()
{
    stop_recording();
    end_child(pace_keeper_);
    end_child(daemon_);
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
}

std::vector<std::pair<std::string, std::optional<std::string>>> VirtualSound::environment() const
{
    return {{"PULSE_SERVER", server_}, {"PULSE_COOKIE", folder_ + "/.config/pulse/cookie"}};
}

void VirtualSound::use_in_this_process() const
{
    for (const auto& [name, value] : environment()) ::setenv(name.c_str(), value->c_str(), 1);
}

pid_t VirtualSound::record(const std::string& path, int rate) const
{
    ChildEnvironment environment({{"PULSE_COOKIE", folder_ + "/.config/pulse/cookie"}});
    const std::vector<std::string> arguments{"parec", "--server=" + server_,
                                             std::string("--device=") + sink_name + ".monitor", "--raw",
                                             "--format=s16le", "--channels=1", "--rate=" + std::to_string(rate),
                                             "--latency-msec=20"};
    const pid_t child = ::fork();
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || ::dup2(out, STDOUT_FILENO) < 0) ::_exit(127);
        run_child(arguments, environment);
    }
    return child;
}

bool VirtualSound::start_recording(const std::string& path, int rate)
{
    if (server_.empty() || recorder_ > 0) return false;
    recorder_ = record(path, rate);
    return recorder_ > 0;
}

void VirtualSound::stop_recording() { end_child(recorder_); }

std::vector<std::pair<std::string, std::optional<std::string>>> VirtualSound::no_sound_environment()
{
    return {{"PULSE_SERVER", "unix:/nonexistent/reelcart-no-sound-server"}};
}
