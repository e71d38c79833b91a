#include "program_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {
std::string take_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::remove(path.c_str());
    return text.str();
}

std::string temporary_name(const char* stream)
{
    return ::testing::TempDir() + "program_run_" + std::to_string(::getpid()) + "_" + stream;
}
}  // namespace

ProgramRun run_program(const std::string& program, const std::vector<std::string>& arguments,
                       const std::vector<std::pair<std::string, std::optional<std::string>>>& env)
{
    const std::string out_path = temporary_name("out");
    const std::string err_path = temporary_name("err");
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        for (const auto& [name, value] : env) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
        const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ProgramRun run;
    if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    run.out = take_file(out_path);
    run.err = take_file(err_path);
    return run;
}

std::set<std::string> loaded_libraries(const std::string& err)
{
    std::set<std::string> names;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find("\tfile=");
        if (at == std::string::npos) continue;
        const std::size_t start = at + 6;
        const std::string path = line.substr(start, line.find(' ', start) - start);
        names.insert(path.substr(path.rfind('/') + 1));
    }
    return names;
}

bool has_library(const std::set<std::string>& libraries, const std::string& family)
{
    return std::any_of(libraries.begin(), libraries.end(),
                       [&](const std::string& name) { return name.rfind(family, 0) == 0; });
}

std::vector<std::string> qt_and_ffmpeg(const std::set<std::string>& libraries)
{
    std::vector<std::string> found;
    for (const std::string& name : libraries) {
        for (const char* family : {"libQt", "libav", "libsw", "libpostproc"}) {
            if (name.rfind(family, 0) == 0) found.push_back(name);
        }
    }
    return found;
}

void expect_run_matches(const CommandLineCase& row, const ProgramRun& run)
{
    std::string name;
    for (const std::string& word : row.arguments) name += " " + word;
    EXPECT_EQ(run.exit_code, row.exit_code) << name << "\n" << run.err;
    if (row.err_fragment.empty()) EXPECT_EQ(run.err, "") << name;
    else EXPECT_NE(run.err.find(row.err_fragment), std::string::npos) << name << "\n" << run.err;
    EXPECT_EQ(!run.out.empty(), row.prints) << name << "\n" << run.out;
}

void expect_libraries(const std::string& program, const std::vector<std::string>& arguments, int exit_code,
                      bool opens_media, const std::vector<std::string>& media_libraries)
{
    std::string name;
    for (const std::string& word : arguments) name += " " + word;
    const ProgramRun run = run_program(program, arguments, {{"LD_DEBUG", "files"}, {"LD_DEBUG_OUTPUT", std::nullopt}});
    EXPECT_EQ(run.exit_code, exit_code) << name << "\n" << run.err;
    const std::set<std::string> loaded = loaded_libraries(run.err);
    EXPECT_TRUE(loaded.count("libc.so.6")) << name << ": the loader's report is missing\n" << run.err;
    EXPECT_FALSE(has_library(loaded, "libQt")) << name;
    if (!opens_media) {
        EXPECT_EQ(qt_and_ffmpeg(loaded), std::vector<std::string>{}) << name;
        return;
    }
    EXPECT_TRUE(loaded.count("reelcart_media.so")) << name;
    for (const std::string& library : media_libraries) EXPECT_TRUE(has_library(loaded, library)) << name << " " << library;
}
