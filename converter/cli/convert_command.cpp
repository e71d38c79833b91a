// trivox convert [--quality] PATH.wav: the convert button, from a terminal.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unistd.h>

#include "commands.h"
#include "run_conversion.h"

namespace {

const char help[] =
    "usage: trivox convert PATH.wav\n"
    "       trivox convert --quality PATH.wav\n"
    "\n"
    "Converts a PCM WAV file (8 or 16 bits, mono or stereo) exactly as the\n"
    "dialog's convert button does with PATH.wav in its path box:\n"
    "  PATH_test.wav  beside the WAV: how the sound will play (16-bit mono)\n"
    "  PATH.bin       beside the WAV: the sound stream, one byte per sample\n"
    "  psgtable.bin   in the current folder: the 256 PSG volume triples\n"
    "Rename PATH.bin to sound.bin beside psgtable.bin for reelcart.\n"
    "\n"
    "--quality  search for what the cartridge really plays instead: a table\n"
    "           chosen for the signal and the best stream through it, with the\n"
    "           engine's write timing modelled; the same files in the same\n"
    "           formats, PATH_test.wav then sounding as the cartridge does.\n"
    "\n"
    "A progress bar is shown on standard error when it is a terminal; Ctrl-C\n"
    "cancels (\"中止しました\", nothing written). The final message goes to\n"
    "standard output. Exit status: 0 after \"終了しました\", 1 after any other\n"
    "message, 2 for a wrong command line.\n";

volatile std::sig_atomic_t interrupted = 0;

extern "C" void note_interrupt(int) { interrupted = 1; }

// A bar on the terminal, redrawn only when the shown half-percent changes.
class TerminalProgress : public ProgressSink {
public:
    void open_progress() override { draw(0.0); }
    ProgressAnswer progress_tick(double percent) override
    {
        if (interrupted) return ProgressAnswer::cancel;
        if (static_cast<int>(percent * 2.0) != shown_) draw(percent);
        return ProgressAnswer::proceed;
    }
    void close_progress() override
    {
        // The last tick reports the last sample's start, just under 100 %.
        if (shown_ >= 0 && !interrupted) draw(100.0);
        if (shown_ >= 0 && on_terminal_) std::fputs("\n", stderr);
        shown_ = -1;
    }

private:
    void draw(double percent)
    {
        shown_ = static_cast<int>(percent * 2.0);
        if (!on_terminal_) return;
        constexpr int width = 40;
        const int filled = static_cast<int>(percent / 100.0 * width);
        char bar[width + 1];
        for (int k = 0; k < width; ++k) bar[k] = k < filled ? '#' : '.';
        bar[width] = '\0';
        std::fprintf(stderr, "\r[%s] %5.1f%%", bar, percent);
        std::fflush(stderr);
    }
    bool on_terminal_ = ::isatty(STDERR_FILENO) != 0;
    int shown_ = -1;
};

class StandardOutputMessages : public MessageSink {
public:
    void show_message(std::string_view text, MessageIcon) override
    {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
};

}  // namespace

int run_convert_command(int argc, char** argv)
{
    if (argc == 1 && (std::strcmp(argv[0], "--help") == 0 || std::strcmp(argv[0], "-h") == 0)) {
        std::fputs(help, stdout);
        return 0;
    }
    bool quality = false;
    const char* path = nullptr;
    for (int k = 0; k < argc; ++k) {
        if (std::strcmp(argv[k], "--quality") == 0 && !quality) {
            quality = true;
        } else if (path == nullptr) {
            path = argv[k];
        } else {
            path = nullptr;
            break;
        }
    }
    if (path == nullptr) {
        std::fputs(help, stderr);
        return 2;
    }
    struct sigaction action {};
    action.sa_handler = note_interrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);

    TerminalProgress progress;
    StandardOutputMessages messages;
    const bool finished = quality ? run_quality_conversion(path, progress, messages)
                                  : run_conversion(path, progress, messages);
    return finished ? 0 : 1;
}
