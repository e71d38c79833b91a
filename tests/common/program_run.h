#pragma once
// Runs one of the programs as a user's shell would, in the current folder,
// and keeps what it said on each stream and how it ended.
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct ProgramRun {
    int exit_code = -1;  // -1 when it died of a signal
    int signal = 0;      // the signal it died of, or 0
    std::string out;
    std::string err;
};

// env: variables to set (a value) or to remove (nothing) for this run only.
ProgramRun run_program(const std::string& program, const std::vector<std::string>& arguments,
                       const std::vector<std::pair<std::string, std::optional<std::string>>>& env = {});

// The shared libraries the dynamic loader opened in a run made with
// LD_DEBUG=files (its "file=NAME [0];" lines on standard error), by file name.
std::set<std::string> loaded_libraries(const std::string& err);

// Whether one of the libraries' names begins with family ("libavutil").
bool has_library(const std::set<std::string>& libraries, const std::string& family);

// Those of Qt and FFmpeg among them (libQt*, libav*, libsw*, libpostproc*):
// what a command needing neither a dialog nor a video file must not load.
std::vector<std::string> qt_and_ffmpeg(const std::set<std::string>& libraries);

// Runs the program with the loader's report on, and says which libraries it
// loaded: none of Qt, and of FFmpeg only the media module's when opens_media
// (then media_libraries among them, e.g. "libavformat"). Expects the exit code.
void expect_libraries(const std::string& program, const std::vector<std::string>& arguments, int exit_code,
                      bool opens_media, const std::vector<std::string>& media_libraries);

// One row of a command-line table: the arguments, the exit status, a piece of
// standard error ("" for none expected) and whether standard output has text.
struct CommandLineCase {
    std::vector<std::string> arguments;
    int exit_code;
    std::string err_fragment;
    bool prints;
};

// Checks a run against its row with messages naming the row.
void expect_run_matches(const CommandLineCase& row, const ProgramRun& run);
