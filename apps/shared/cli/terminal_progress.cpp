/*
 * Draws a progress bar over one line of standard error and ends that line when the stage finishes,
 * is replaced or the bar is destroyed. The sink feeds it from progress ticks and answers cancel
 * once SIGINT was seen.
 */
#include "terminal_progress.h"

#include <cstdio>
#include <unistd.h>

#include "interrupt_signal.h"

TerminalProgressBar::TerminalProgressBar(std::string label)
    : label_(std::move(label)), on_terminal_(::isatty(STDERR_FILENO) != 0)
{
}

TerminalProgressBar::~TerminalProgressBar() { finish(false); }

void TerminalProgressBar::start(std::string label)
{
    finish(false);
    label_ = std::move(label);
}

void TerminalProgressBar::show(double percent)
{
    // 25.02 and 25.08 both count as 250 tenths, so the second draws nothing.
    if (static_cast<int>(percent * 10.0) != shown_) draw(percent);
}

void TerminalProgressBar::finish(bool complete)
{
    // Makes a second call harmless, such as the destructor's after close_progress().
    if (shown_ < 0) return;
    if (complete) draw(100.0);
    if (on_terminal_) std::fputc('\n', stderr);
    shown_ = -1;
}

void TerminalProgressBar::draw(double percent)
{
    shown_ = static_cast<int>(percent * 10.0);
    if (!on_terminal_) return;
    constexpr int width = 40;
    // 25 % fills 10 of the 40 places.
    const int filled = static_cast<int>(percent / 100.0 * width);
    char bar[width + 1];
    for (int k = 0; k < width; ++k) bar[k] = k < filled ? '#' : '.';
    bar[width] = '\0';
    std::fprintf(stderr, "\r%s [%s] %5.1f%%", label_.c_str(), bar, percent);
    std::fflush(stderr);
}

ProgressAnswer TerminalProgressSink::progress_tick(double percent)
{
    if (InterruptCatcher::interrupted()) {
        cancelled_ = true;
        return ProgressAnswer::cancel;
    }
    bar_.show(percent);
    return ProgressAnswer::proceed;
}

void TerminalProgressSink::close_progress()
{
    // The last tick reports the last sample's start, just under 100 %.
    bar_.finish(!cancelled_);
}
