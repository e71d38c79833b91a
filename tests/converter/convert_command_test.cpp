// trivox convert, run as the user runs it: its exit status, its message on
// standard output, Ctrl-C.
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>

#include "conversion_fixture.h"
#include "test_signals.h"
#include "wav_bytes.h"

namespace {

struct Outcome {
    int status = -1;
    std::string out;
};

// True once the process has a handler for SIGINT (its SigCgt mask in /proc).
bool catches_sigint(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (SIGINT - 1)) & 1;
    }
    return false;
}

class ConvertCommand : public ConversionFolder {
protected:
    // Runs trivox with the arguments in the test's folder; interrupts it with
    // SIGINT, once it catches that signal, when asked to.
    Outcome trivox(std::vector<std::string> arguments, bool interrupt = false)
    {
        std::vector<char*> argv{const_cast<char*>(TRIVOX_PATH)};
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            const int out = ::open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = ::open("/dev/null", O_WRONLY);
            ::dup2(out, 1);
            ::dup2(err, 2);
            ::execv(TRIVOX_PATH, argv.data());
            ::_exit(127);
        }
        int status = 0;
        bool ended = false;
        if (interrupt) {
            while (!catches_sigint(child) && !(ended = ::waitpid(child, &status, WNOHANG) == child)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (!ended) ::kill(child, SIGINT);
        }
        if (!ended) ::waitpid(child, &status, 0);
        Outcome run;
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
        const auto bytes = read_file("stdout.txt");
        run.out.assign(bytes.begin(), bytes.end());
        std::filesystem::remove("stdout.txt");
        return run;
    }
};

TEST_F(ConvertCommand, ExitsZeroOnlyAfterFinishing)
{
    write_file("clip.wav", wav_bytes::make_wav(1, 16, 7040, wav_bytes::sixteen_bit(test_signals::music_like(500))));
    const Outcome done = trivox({"convert", "clip.wav"});
    EXPECT_EQ(done.status, 0);
    EXPECT_EQ(done.out, "終了しました\n");
    EXPECT_EQ(files(), (std::vector<std::string>{"clip.bin", "clip.wav", "clip_test.wav", "psgtable.bin"}));

    const Outcome missing = trivox({"convert", "other.wav"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "ファイルが見つかりません\n");

    const Outcome suffix = trivox({"convert", "clip.txt"});
    EXPECT_EQ(suffix.status, 1);
    EXPECT_EQ(suffix.out, "ＷＡＶＥファイルを指定して下さい\n");
}

TEST_F(ConvertCommand, ExplainsItselfAndRefusesAWrongCommandLine)
{
    const Outcome help = trivox({"convert", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: trivox convert PATH.wav"), std::string::npos);
    EXPECT_EQ(trivox({"convert"}).status, 2);
    EXPECT_EQ(trivox({"convert", "a.wav", "b.wav"}).status, 2);
}

TEST_F(ConvertCommand, CtrlCCancelsAndWritesNothing)
{
    // A minute of noise: the search runs far longer than the signal takes
    // to arrive.
    write_file("long.wav",
               wav_bytes::make_wav(1, 16, 7040, wav_bytes::sixteen_bit(test_signals::white_noise(60 * 7040))));
    const Outcome cancelled = trivox({"convert", "long.wav"}, true);
    EXPECT_EQ(cancelled.status, 1);
    EXPECT_EQ(cancelled.out, "中止しました\n");
    EXPECT_EQ(files(), std::vector<std::string>{"long.wav"});
}

}  // namespace
