// trivox convert, run as the user runs it: its exit status, its message on
// standard output, Ctrl-C.
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>

#include "conversion_fixture.h"
#include "quality_search.h"
#include "test_signals.h"
#include "wav_bytes.h"

namespace {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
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
            const int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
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
        const auto err_bytes = read_file("stderr.txt");
        run.err.assign(err_bytes.begin(), err_bytes.end());
        std::filesystem::remove("stdout.txt");
        std::filesystem::remove("stderr.txt");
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

// The table planes of "psgtable.bin" as triples.
VolumeTable table_of(const std::vector<std::uint8_t>& planes)
{
    VolumeTable table{};
    for (std::size_t k = 0; k < table.size(); ++k) {
        table[k] = static_cast<VolumeTriple>(planes[k] << 8 | planes[256 + k] << 4 | planes[512 + k]);
    }
    return table;
}

TEST_F(ConvertCommand, QualityWritesTheSameFilesInTheSameFormats)
{
    const std::vector<std::int16_t> input = test_signals::music_like(3000, 7033);
    write_file("clip.wav", wav_bytes::make_wav(1, 16, 7033, wav_bytes::sixteen_bit(input)));
    ASSERT_EQ(trivox({"convert", "clip.wav"}).status, 0);
    const std::vector<std::uint8_t> exact_preview = read_file("clip_test.wav");

    // --quality goes before or after the path alike.
    for (const auto& arguments : {std::vector<std::string>{"convert", "--quality", "clip.wav"},
                                  std::vector<std::string>{"convert", "clip.wav", "--quality"}}) {
        const Outcome done = trivox(arguments);
        EXPECT_EQ(done.status, 0);
        EXPECT_NE(done.out.find("clip.bin"), std::string::npos) << done.out;
        EXPECT_EQ(files(), (std::vector<std::string>{"clip.bin", "clip.wav", "clip_test.wav", "psgtable.bin"}));
        const std::vector<std::uint8_t> stream = read_file("clip.bin");
        const std::vector<std::uint8_t> planes = read_file("psgtable.bin");
        const std::vector<std::uint8_t> preview = read_file("clip_test.wav");
        ASSERT_EQ(stream.size(), input.size());
        ASSERT_EQ(planes.size(), 768u);
        EXPECT_TRUE(std::all_of(planes.begin(), planes.end(), [](std::uint8_t v) { return v <= 15; }));
        // The exact search's header, and the stream played through the table.
        ASSERT_EQ(preview.size(), exact_preview.size());
        EXPECT_TRUE(std::equal(preview.begin(), preview.begin() + 44, exact_preview.begin()));
        const std::vector<std::int16_t> heard = heard_preview(stream, table_of(planes));
        for (std::size_t i = 0; i < heard.size(); ++i) {
            ASSERT_EQ(static_cast<std::int16_t>(preview[44 + 2 * i] | preview[45 + 2 * i] << 8), heard[i]) << i;
        }
        EXPECT_NE(preview, exact_preview);
    }
}

TEST_F(ConvertCommand, QualityRefusesBadInputAndKeepsWhatIsOnDisk)
{
    write_file("clip.wav", wav_bytes::make_wav(1, 16, 7033, wav_bytes::sixteen_bit(test_signals::music_like(500))));
    ASSERT_EQ(trivox({"convert", "--quality", "clip.wav"}).status, 0);
    const std::vector<std::uint8_t> table = read_file("psgtable.bin");
    // Not a WAV file at all, under the same name: the earlier outputs stay.
    write_file("clip.wav", {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e'});
    const Outcome bad = trivox({"convert", "--quality", "clip.wav"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("trivox: clip.wav: "), std::string::npos) << bad.err;
    EXPECT_EQ(read_file("psgtable.bin"), table);

    const Outcome missing = trivox({"convert", "other.wav", "--quality"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("other.wav: no such file"), std::string::npos) << missing.err;
    EXPECT_EQ(trivox({"convert", "--quality"}).status, 2);
    EXPECT_EQ(trivox({"convert", "--quality", "--quality", "clip.wav"}).status, 2);
    EXPECT_EQ(files(), (std::vector<std::string>{"clip.bin", "clip.wav", "clip_test.wav", "psgtable.bin"}));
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
