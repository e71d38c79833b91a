#pragma once
// The dialog's side of a running conversion: opens and closes the progress
// window, refreshes it and lets the program handle its events at most
// every 100 ms, and carries the cancel request to the conversion.
#include <cstdint>
#include <functional>

#include <QPointer>
#include <QWidget>

#include "progress_sink.h"
#include "progress_window.h"

class ProgressTicker final : public ProgressSink {
public:
    // A millisecond clock; a steady clock unless a test brings its own.
    using Clock = std::function<std::int64_t()>;

    explicit ProgressTicker(QWidget* owner, Clock clock = {});
    ~ProgressTicker() override;

    void open_progress() override;
    ProgressAnswer progress_tick(double percent) override;
    void close_progress() override;

    // "終了" or closing the dialog during a conversion: the window goes at
    // once and the conversion stops at its next refresh tick.
    void request_cancel();

    bool cancel_requested() const { return cancel_requested_; }
    // The open progress window, or nullptr.
    ProgressWindow* window() const { return window_; }

private:
    void forget_window();

    QWidget* owner_;
    Clock clock_;
    std::int64_t last_refresh_ = 0;
    bool cancel_requested_ = false;
    QPointer<ProgressWindow> window_;
};
