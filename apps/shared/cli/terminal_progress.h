#pragma once
// Progress of a long command as a bar on standard error, drawn only when
// standard error is a terminal, so that logs and pipes stay clean:
//   converting  [##########..............................]  25.0%
#include <string>

#include "progress_sink.h"

class TerminalProgressBar {
public:
    explicit TerminalProgressBar(std::string label);
    ~TerminalProgressBar();
    TerminalProgressBar(const TerminalProgressBar&) = delete;
    TerminalProgressBar& operator=(const TerminalProgressBar&) = delete;

    // A new stage with its own label; the bar starts again from 0.
    void start(std::string label);
    // percent 0-100; redrawn only when the shown tenth of a percent changes.
    void show(double percent);
    // Ends the bar's line (at 100 % when complete is true).
    void finish(bool complete);
    bool on_terminal() const { return on_terminal_; }

private:
    void draw(double percent);
    std::string label_;
    bool on_terminal_;
    int shown_ = -1;  // tenths of a percent, -1 when no bar is drawn
};

// The conversion's progress window on the command line: the bar, and Ctrl-C
// (see InterruptCatcher) as the cancel button.
class TerminalProgressSink final : public ProgressSink {
public:
    explicit TerminalProgressSink(std::string label) : bar_(std::move(label)) {}
    void open_progress() override { bar_.show(0.0); }
    ProgressAnswer progress_tick(double percent) override;
    void close_progress() override;

private:
    TerminalProgressBar bar_;
    bool cancelled_ = false;
};
