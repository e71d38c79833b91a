// trivox convert, run as the user runs it: its exit status, its messages on
// standard error and summary on standard output, the outputs replaced
// together, and Ctrl-C ending a calling shell loop.
#include <chrono>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>

#include "conversion_fixture.h"
#include "program_run.h"
#include "quality_search.h"
#include "test_signals.h"
#include "wav_bytes.h"

namespace {

using wav_bytes::make_wav;
using wav_bytes::put;
using wav_bytes::put_chunk;
using wav_bytes::put_id;

ProgramRun trivox(const std::vector<std::string>& arguments) { return run_program(TRIVOX_PATH, arguments); }

// The samples as bytes, two to a sample: tune(300) is a data chunk of 600 bytes.
std::vector<std::uint8_t> tune(std::size_t samples) { return wav_bytes::sixteen_bit(test_signals::music_like(samples)); }

// A canonical file whose data length is a streaming writer's mark.
std::vector<std::uint8_t> streamed_wav(std::uint32_t mark)
{
    auto file = make_wav(1, 16, 7040, tune(300));
    // Bytes 40 to 43 of the canonical header hold the data length, low byte first: 0x7FFFF000 is
    // stored as 00 F0 FF 7F. The 600 bytes of sound behind it stay as they were, so a reader has
    // to take the length from the file's end.
    for (int b = 0; b < 4; ++b) file[40 + b] = static_cast<std::uint8_t>(mark >> (8 * b));
    return file;
}

// An odd-sized chunk with its pad byte between the format and data chunks.
std::vector<std::uint8_t> padded_chunk_wav()
{
    std::vector<std::uint8_t> file;
    put_id(file, "RIFF");
    // The RIFF length is left at 0, and the converter is still expected to read the file.
    put(file, 0, 4);
    put_id(file, "WAVE");
    put_chunk(file, "fmt ", wav_bytes::format_body(1, 1, 7040, 16));
    // Three bytes of body: RIFF chunks start at even offsets, so one more byte must follow before
    // the data chunk. A reader that trusts the length of 3 alone would look for the next chunk one
    // byte too early.
    put_chunk(file, "LIST", {'a', 'b', 'c'});
    file.push_back(0);  // the pad byte
    put_chunk(file, "data", tune(300));
    return file;
}

// True once the process has a handler for SIGINT (its SigCgt mask in /proc).
// True once pid is trivox itself: the shell's child is bash, with bash's
// own handlers, until it has run exec.
bool is_trivox(pid_t pid)
{
    // If the process is gone the file cannot be read, getline fails and the answer is false, so a
    // caller that polls just asks again.
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    return std::getline(comm, name) && name == "trivox";
}

// SigCgt is a hexadecimal mask of the signals that have a handler, where signal n is bit n - 1.
// SIGINT is 2, so a mask of 0x2 shifted right by one leaves a 1. A process that has ended, or a
// status without that line, gives false.
bool catches_sigint(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (SIGINT - 1)) & 1;
    }
    return false;
}

// The children of a process, from /proc.
std::vector<pid_t> children_of(pid_t pid)
{
    // The kernel keeps this list for each thread; the task with the process's own id is its main
    // thread. When the file cannot be opened the result is an empty list.
    std::ifstream list("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    std::vector<pid_t> children;
    for (pid_t child = 0; list >> child;) children.push_back(child);
    return children;
}

// An empty subclass gives these tests a suite name of their own, while the set-up stays in
// ConversionFolder.
class ConvertCommand : public ConversionFolder {};

TEST_F(ConvertCommand, CommandLinesGiveTheirStatusAndMessages)
{
    std::vector<std::uint8_t> random(2000);
    std::uint32_t seed = 12345;
    // The fixed seed gives the same bytes on every run, so the file is certain not to start with
    // RIFF by chance. The product wraps at 32 bits, and the top byte is taken because the low bits
    // of such a generator repeat after short periods.
    for (auto& byte : random) byte = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
    const std::string text = "This is a text file and no sound at all.\n";
    auto truncated = make_wav(1, 16, 7040, tune(300));
    // The header still promises 600 bytes of sound, but only 500 are left.
    truncated.resize(truncated.size() - 100);

    write_file("clip.wav", make_wav(1, 16, 7040, tune(500)));
    write_file("cd.wav", make_wav(2, 16, 44100, tune(1000)));
    // 8-bit WAV samples are unsigned, so 128 is silence. The row for this file is about its rate
    // and not about its sound.
    write_file("slow.wav", make_wav(1, 8, 2000, std::vector<std::uint8_t>(200, 128)));
    write_file("text.wav", {text.begin(), text.end()});
    write_file("random.wav", random);
    // This file and the next two hold whole frames: 100 samples of three bytes, 100 of four bytes
    // and 100 frames of three channels. What is refused is therefore the format and not a broken
    // length.
    write_file("deep.wav", make_wav(1, 24, 7040, std::vector<std::uint8_t>(300, 0)));
    // The last argument is the format code of the fmt chunk, where 3 means float samples.
    write_file("float.wav", make_wav(1, 32, 7040, std::vector<std::uint8_t>(400, 0), 3));
    write_file("three.wav", make_wav(3, 16, 7040, std::vector<std::uint8_t>(600, 0)));
    write_file("truncated.wav", truncated);
    write_file("piped.wav", streamed_wav(0xFFFFFFFFu));
    write_file("piped2.wav", streamed_wav(0x7FFFF000u));
    write_file("padded.wav", padded_chunk_wav());
    std::filesystem::create_directory("folder.wav");

    // Warnings and notes go with status 0, since the conversion is still done. The factors are
    // ratios to the engine's rate: 44100 / 7033 is 6.27, told as 6.3, and 7033 / 2000 is 3.52,
    // told as 3.5. No clip.txt exists, yet its row expects status 2: the name is judged before the
    // file is looked for. Likewise an unknown option is reported ahead of a missing WAV.
    const CommandLineCase cases[] = {
        {{"convert", "clip.wav"}, 0, "", true},
        {{"convert", "cd.wav"}, 0,
         "trivox: cd.wav: warning: sample rate 44100 Hz is far from the engine's 7033 Hz: the cartridge will play it "
         "about 6.3 times too slow; use --resample",
         true},
        {{"convert", "slow.wav"}, 0, "sample rate 2000 Hz is far from the engine's 7033 Hz: the cartridge will play "
                                     "it about 3.5 times too fast",
         true},
        {{"convert", "text.wav"}, 1, "trivox: text.wav: not a RIFF WAVE file", false},
        {{"convert", "random.wav"}, 1, "trivox: random.wav: not a RIFF WAVE file", false},
        {{"convert", "deep.wav"}, 1, "trivox: deep.wav: 24-bit samples; only 8- or 16-bit is read (このファイルは扱えません)",
         false},
        {{"convert", "float.wav"}, 1, "trivox: float.wav: float samples", false},
        {{"convert", "three.wav"}, 1, "trivox: three.wav: 3 channels; only mono or stereo is read", false},
        {{"convert", "truncated.wav"}, 1, "trivox: truncated.wav: truncated data chunk", false},
        {{"convert", "piped.wav"}, 0, "trivox: piped.wav: note: the data length is a streaming mark", true},
        {{"convert", "piped2.wav"}, 0, "trivox: piped2.wav: note: the data length is a streaming mark", true},
        {{"convert", "padded.wav"}, 0, "trivox: padded.wav: note: stepped over the pad byte", true},
        {{"convert", "missing.wav"}, 1, "trivox: missing.wav: no such file or directory (ファイルが見つかりません)",
         false},
        {{"convert", "folder.wav"}, 1, "trivox: folder.wav: is a directory", false},
        {{"convert", "clip.txt"}, 2, "trivox: clip.txt: the name must end in .wav", false},
        {{"convert"}, 2, "trivox: WAV is required", false},
        {{"convert", "--frob"}, 2, "trivox: unknown option --frob", false},
        {{"convert", "--frob", "clip.wav"}, 2, "trivox: unknown option --frob", false},
        {{"convert", "a.wav", "b.wav"}, 2, "trivox: unexpected argument \"b.wav\"", false},
        {{"convert", "--help"}, 0, "", true},
        {{"convert", "-h"}, 0, "", true},
        {{"--version"}, 0, "", true},
        {{"frob"}, 2, "trivox: unexpected argument \"frob\"", false},
    };
    // The rows share one folder and their outputs stay there. The comparisons below read piped.bin
    // and padded.bin from these runs.
    for (const CommandLineCase& row : cases) expect_run_matches(row, trivox(row.arguments));

    // The whole line is compared, not a part of it: 500 / 7040 is 0.07 seconds, which prints as
    // 0.1.
    EXPECT_EQ(trivox({"convert", "clip.wav"}).out,
              "clip.wav: 500 samples at 7040 Hz (0.1 s) converted into clip_test.wav, clip.bin and psgtable.bin\n");
    // The streamed WAV reads as the whole file: the same stream as its canonical twin.
    write_file("twin.wav", make_wav(1, 16, 7040, tune(300)));
    ASSERT_EQ(trivox({"convert", "twin.wav"}).exit_code, 0);
    // Equal streams show that neither the false length nor the extra chunk lost samples or added
    // any.
    EXPECT_EQ(read_file("piped.bin"), read_file("twin.bin"));
    EXPECT_EQ(read_file("padded.bin"), read_file("twin.bin"));
}

TEST_F(ConvertCommand, AnOutputThatCannotBeWrittenLeavesAllEarlierOnesAsTheyWere)
{
    write_file("clip.wav", make_wav(1, 16, 7040, tune(500)));
    ASSERT_EQ(trivox({"convert", "clip.wav"}).exit_code, 0);
    const auto preview = read_file("clip_test.wav");
    const auto stream = read_file("clip.bin");
    const auto table = read_file("psgtable.bin");

    // The new sound differs in kind and in length, 700 samples against 500, so an output replaced
    // by mistake would not match its saved copy.
    write_file("clip.wav", make_wav(1, 16, 7040, wav_bytes::sixteen_bit(test_signals::white_noise(700))));
    // New versions wait under a name ending in .new until all are written. A folder with that name
    // makes just the table fail, which is how the test sees whether the other two outputs are held
    // back with it.
    std::filesystem::create_directory("psgtable.bin.new");  // the table's new version cannot wait there
    const ProgramRun failed = trivox({"convert", "clip.wav"});
    EXPECT_EQ(failed.exit_code, 1);
    // The message names the output the user knows, psgtable.bin, and not the waiting name that was
    // blocked.
    EXPECT_NE(failed.err.find("trivox: psgtable.bin: is a directory (ファイルを作成できませんでした); no output was "
                              "changed"),
              std::string::npos)
        << failed.err;
    EXPECT_EQ(failed.out, "");
    EXPECT_EQ(read_file("clip_test.wav"), preview);
    EXPECT_EQ(read_file("clip.bin"), stream);
    EXPECT_EQ(read_file("psgtable.bin"), table);
    // The list would also show a waiting version of the stream or the preview left behind by the
    // failed run.
    EXPECT_EQ(files(), (std::vector<std::string>{"clip.bin", "clip.wav", "clip_test.wav", "psgtable.bin"}));

    std::filesystem::remove("psgtable.bin.new");
    // With the folder gone the same input converts, so nothing else stood in the way.
    ASSERT_EQ(trivox({"convert", "clip.wav"}).exit_code, 0);
    EXPECT_NE(read_file("clip.bin"), stream);
    EXPECT_EQ(files(), (std::vector<std::string>{"clip.bin", "clip.wav", "clip_test.wav", "psgtable.bin"}));
}

// Ctrl-C reaches the whole foreground process group, the calling shell
// included: the loop must stop at the file it was converting.
// The table planes of "psgtable.bin" as triples.
VolumeTable table_of(const std::vector<std::uint8_t>& planes)
{
    // The file holds three planes of 256 volumes one after the other, so planes must have at least
    // 768 bytes; the size is not checked here.
    VolumeTable table{};
    for (std::size_t k = 0; k < table.size(); ++k) {
        // Volumes 15, 3 and 0 at one index become 0xF30. Each must be at most 15, or it would run
        // into the next four bits.
        table[k] = static_cast<VolumeTriple>(planes[k] << 8 | planes[256 + k] << 4 | planes[512 + k]);
    }
    return table;
}

TEST_F(ConvertCommand, QualityWritesTheSameFilesInTheSameFormats)
{
    // The input is already at the engine's rate of 7033 Hz, so no resampling is needed and one
    // stream byte answers to one input sample.
    const std::vector<std::int16_t> input = test_signals::music_like(3000, 7033);
    write_file("clip.wav", wav_bytes::make_wav(1, 16, 7033, wav_bytes::sixteen_bit(input)));
    ASSERT_EQ(trivox({"convert", "clip.wav"}).exit_code, 0);
    // The later runs write over clip_test.wav, so the plain search's preview is kept here to
    // compare header and sound with.
    const std::vector<std::uint8_t> exact_preview = read_file("clip_test.wav");

    // --quality goes before or after the path alike.
    for (const auto& arguments : {std::vector<std::string>{"convert", "--quality", "clip.wav"},
                                  std::vector<std::string>{"convert", "clip.wav", "--quality"}}) {
        const ProgramRun done = trivox(arguments);
        EXPECT_EQ(done.exit_code, 0);
        EXPECT_NE(done.out.find("clip.bin"), std::string::npos) << done.out;
        // The summary says the gain the sound was given.
        EXPECT_NE(done.out.find("and psgtable.bin; quality search at gain "), std::string::npos) << done.out;
        EXPECT_NE(done.out.find(" dB)\n"), std::string::npos) << done.out;
        EXPECT_EQ(files(), (std::vector<std::string>{"clip.bin", "clip.wav", "clip_test.wav", "psgtable.bin"}));
        const std::vector<std::uint8_t> stream = read_file("clip.bin");
        const std::vector<std::uint8_t> planes = read_file("psgtable.bin");
        const std::vector<std::uint8_t> preview = read_file("clip_test.wav");
        ASSERT_EQ(stream.size(), input.size());
        ASSERT_EQ(planes.size(), 768u);
        // A table entry packs each volume into four bits, which table_of below relies on.
        EXPECT_TRUE(std::all_of(planes.begin(), planes.end(), [](std::uint8_t v) { return v <= 15; }));
        // The exact search's header, and the stream played through the table.
        ASSERT_EQ(preview.size(), exact_preview.size());
        // Rate, format and length are the same in both runs, so the 44 header bytes must be equal
        // to the last one.
        EXPECT_TRUE(std::equal(preview.begin(), preview.begin() + 44, exact_preview.begin()));
        // The preview is worked out again from the two files on disk. It matches only if the
        // stream, the table and the preview written by the program belong together.
        const std::vector<std::int16_t> heard = heard_preview(stream, table_of(planes));
        for (std::size_t i = 0; i < heard.size(); ++i) {
            // The low byte comes first, and the cast brings back the sign: FF FF is 65535 and
            // becomes -1.
            ASSERT_EQ(static_cast<std::int16_t>(preview[44 + 2 * i] | preview[45 + 2 * i] << 8), heard[i]) << i;
        }
        // A different sound shows that the option did change the search.
        EXPECT_NE(preview, exact_preview);
    }

    // --paced: for make's engine, whose writes come sooner: its own stream,
    // and the preview heard with its write timing. Without --quality it is
    // a wrong command line.
    const std::vector<std::uint8_t> standard_stream = read_file("clip.bin");
    ASSERT_EQ(trivox({"convert", "--quality", "--paced", "clip.wav"}).exit_code, 0);
    const std::vector<std::uint8_t> stream = read_file("clip.bin");
    const std::vector<std::uint8_t> preview = read_file("clip_test.wav");
    EXPECT_NE(stream, standard_stream);
    // The write delays are the only thing that differs from the check above; without them the
    // expected samples would be those of the standard engine's timing.
    const std::vector<std::int16_t> heard = heard_preview(stream, table_of(read_file("psgtable.bin")), make_write_delays);
    ASSERT_EQ(preview.size(), 44 + 2 * heard.size());
    for (std::size_t i = 0; i < heard.size(); ++i)
        ASSERT_EQ(static_cast<std::int16_t>(preview[44 + 2 * i] | preview[45 + 2 * i] << 8), heard[i]) << i;
    const ProgramRun alone = trivox({"convert", "--paced", "clip.wav"});
    EXPECT_EQ(alone.exit_code, 2);
    EXPECT_NE(alone.err.find("--paced requires --quality"), std::string::npos) << alone.err;
    // The refused command line must stop before it writes: clip.bin is still the paced stream,
    // which a plain conversion would have replaced.
    EXPECT_EQ(read_file("clip.bin"), stream);
}

TEST_F(ConvertCommand, QualityRefusesBadInputAndKeepsWhatIsOnDisk)
{
    write_file("clip.wav", wav_bytes::make_wav(1, 16, 7033, wav_bytes::sixteen_bit(test_signals::music_like(500))));
    ASSERT_EQ(trivox({"convert", "--quality", "clip.wav"}).exit_code, 0);
    const std::vector<std::uint8_t> table = read_file("psgtable.bin");
    // Not a WAV file at all, under the same name: the earlier outputs stay.
    write_file("clip.wav", {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e'});
    const ProgramRun bad = trivox({"convert", "--quality", "clip.wav"});
    EXPECT_EQ(bad.exit_code, 1);
    EXPECT_NE(bad.err.find("trivox: clip.wav: "), std::string::npos) << bad.err;
    EXPECT_EQ(read_file("psgtable.bin"), table);

    const ProgramRun missing = trivox({"convert", "other.wav", "--quality"});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_NE(missing.err.find("other.wav: no such file"), std::string::npos) << missing.err;
    // The option does not count as the WAV, so this is a wrong command line and not a file that
    // fails to open.
    EXPECT_EQ(trivox({"convert", "--quality"}).exit_code, 2);
    // Neither refusal may leave files behind, so there is no output named after other.wav.
    EXPECT_EQ(files(), (std::vector<std::string>{"clip.bin", "clip.wav", "clip_test.wav", "psgtable.bin"}));
}

// --resample takes a WAV at another rate to the engine's before the search:
// the outputs are at 7033 Hz, as long as the sound lasts, and the tone keeps
// its pitch (counted by the preview's upward crossings of its mean).
TEST_F(ConvertCommand, ResampleBringsAnyRateToTheEngines)
{
    // One second of a 440 Hz tone at 44100 Hz, with a peak of 12000, well inside the 16-bit range.
    std::vector<std::int16_t> tone(44100);
    for (std::size_t n = 0; n < tone.size(); ++n)
        tone[n] = static_cast<std::int16_t>(12000.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * static_cast<double>(n) / 44100.0));
    write_file("cd.wav", make_wav(1, 16, 44100, wav_bytes::sixteen_bit(tone)));
    // The first pass resamples for the plain search, the second adds --quality to the same
    // arguments. Both write cd.bin and cd_test.wav, which are read back within the pass.
    for (const char* mode : {"--resample", "--quality"}) {
        std::vector<std::string> arguments{"convert", "--resample", "cd.wav"};
        if (std::string(mode) == "--quality") arguments.push_back(mode);
        const ProgramRun run = trivox(arguments);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        // Without --resample a file at 44100 Hz gets a warning about its rate; here nothing may be
        // said.
        EXPECT_EQ(run.err, "");
        EXPECT_NE(run.out.find("at 7033 Hz (resampled from 44100 Hz)"), std::string::npos) << run.out;
        const std::vector<std::uint8_t> stream = read_file("cd.bin");
        // One second at the engine's rate is 7033 samples; 40 either way leaves room for what the
        // resampler does at the ends.
        EXPECT_NEAR(static_cast<double>(stream.size()), 7033.0, 40.0);
        const std::vector<std::uint8_t> preview = read_file("cd_test.wav");
        ASSERT_EQ(preview.size(), 44 + 2 * stream.size());
        // Bytes 24 and 25 are the low half of the header's sample rate: 7033 is 0x1B79, stored as
        // 79 1B.
        EXPECT_EQ(preview[24] | preview[25] << 8, 7033);
        std::vector<double> heard;
        for (std::size_t k = 0; k < stream.size(); ++k)
            heard.push_back(static_cast<std::int16_t>(preview[44 + 2 * k] | preview[45 + 2 * k] << 8));
        // The crossings are counted about the mean and not about zero, so a constant offset in the
        // preview does not change the count.
        double mean = 0.0;
        for (const double v : heard) mean += v / static_cast<double>(heard.size());
        int crossings = 0;
        // A tone rises through its mean once a cycle, so one second at 440 Hz gives about 440. Had
        // the samples been kept and only the rate in the header changed, the count would be far
        // off.
        for (std::size_t k = 1; k < heard.size(); ++k) crossings += heard[k - 1] < mean && heard[k] >= mean ? 1 : 0;
        EXPECT_NEAR(crossings, 440, 6) << mode;
    }
}

TEST_F(ConvertCommand, CtrlCStopsACallingShellLoopAndWritesNothing)
{
    // A minute of noise: the search runs far longer than the signal takes
    // to arrive.
    const auto noise = make_wav(1, 16, 7040, wav_bytes::sixteen_bit(test_signals::white_noise(60 * 7040)));
    write_file("first.wav", noise);
    write_file("second.wav", noise);
    // The commands are joined by semicolons, so the echo would run even after a failed conversion.
    // Only a shell that stops at the signal leaves loop.txt unwritten. Messages are appended, so a
    // second conversion could not wipe out the first one's.
    const std::string loop = std::string("for f in first.wav second.wav; do \"") + TRIVOX_PATH +
                             "\" convert \"$f\" 2>>err.txt; echo \"after $f\" >>loop.txt; done";
    const pid_t shell = ::fork();
    // The shell gets a process group of its own, so that the signal reaches it and its child but
    // not the test program. Parent and child both call setpgid, since either may run first and the
    // group must exist before it is signalled. If bash cannot be started, the child leaves with
    // 127.
    if (shell == 0) {
        ::setpgid(0, 0);
        ::execl("/bin/bash", "bash", "-c", loop.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::setpgid(shell, shell);
    int status = 0;
    bool ended = false;
    // The signal may only be sent once trivox has its handler in place; earlier it would end the
    // process without the message expected below. The loop has no time limit of its own: it stops
    // when trivox is ready or when the shell has ended.
    for (;;) {
        if ((ended = ::waitpid(shell, &status, WNOHANG) == shell)) break;
        const std::vector<pid_t> children = children_of(shell);
        // The loop in the shell runs one conversion at a time, so the first child is the one to
        // ask.
        if (!children.empty() && is_trivox(children.front()) && catches_sigint(children.front())) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Once waitpid has reported the shell its process id may be given to another process. Leaving
    // the test here keeps the signal below from reaching a group that is not ours.
    ASSERT_FALSE(ended) << "the loop ended before it could be interrupted";
    ::kill(-shell, SIGINT);
    ::waitpid(shell, &status, 0);
    // A shell interrupted in a loop may die of the signal itself or exit with 128 plus its number,
    // which is 130 for SIGINT. Either counts as stopped.
    const bool died_of_sigint = WIFSIGNALED(status) && WTERMSIG(status) == SIGINT;
    EXPECT_TRUE(died_of_sigint || (WIFEXITED(status) && WEXITSTATUS(status) == 130)) << status;
    const auto bytes = read_file("err.txt");
    const std::string err(bytes.begin(), bytes.end());
    EXPECT_NE(err.find("trivox: first.wav: cancelled; nothing was written (中止しました)"), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists("loop.txt"));
    // The file with the messages is the test's own, so it goes before the list is checked. What
    // remains must be the two inputs and no output of any kind.
    std::filesystem::remove("err.txt");
    EXPECT_EQ(files(), (std::vector<std::string>{"first.wav", "second.wav"}));
}

}  // namespace
