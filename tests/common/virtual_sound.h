#pragma once
// A sound server of the test's own: PulseAudio with one null sink, which
// takes sound at the pace of a real device and plays it to nothing, so that
// an audio output can be run, timed and recorded where the machine has no
// sound card. The server knows no other client and ends with the object
// (or with the process that made it).
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

class VirtualSound {
public:
    VirtualSound();
    ~VirtualSound();
    VirtualSound(const VirtualSound&) = delete;
    VirtualSound& operator=(const VirtualSound&) = delete;

    // "unix:PATH" once the server takes clients; "" when it did not start.
    const std::string& server() const { return server_; }
    // Why it did not start: PulseAudio missing (for a test to skip on), or
    // what its log said.
    const std::string& problem() const { return problem_; }
    bool installed() const { return installed_; }

    // The variables a program that plays on this server gets.
    std::vector<std::pair<std::string, std::optional<std::string>>> environment() const;
    // Points this process's own sound output at the server (before Qt
    // Multimedia first looks for a device).
    void use_in_this_process() const;

    // Records what the sink plays, as 16-bit mono at rate, into path, from
    // now until stop_recording.
    bool start_recording(const std::string& path, int rate);
    void stop_recording();

    // The variables of a program that must find no sound server at all,
    // whatever the machine runs (no server named is taken for the user's
    // own, which libpulse would start).
    static std::vector<std::pair<std::string, std::optional<std::string>>> no_sound_environment();

private:
    std::string folder_;
    std::string server_;
    std::string problem_;
    bool installed_ = false;
    pid_t daemon_ = -1;
    pid_t record(const std::string& path, int rate) const;

    pid_t pace_keeper_ = -1;
    pid_t recorder_ = -1;
};
