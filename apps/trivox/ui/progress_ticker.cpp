#include "progress_ticker.h"

#include <chrono>

#include <QCoreApplication>

namespace {
std::int64_t steady_milliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Refreshes and event handling come at most this often, so that a pass
// spends its time on samples, not on the window.
constexpr std::int64_t refresh_interval_ms = 100;
}  // namespace

ProgressTicker::ProgressTicker(QWidget* owner, Clock clock)
    : owner_(owner), clock_(clock ? std::move(clock) : Clock(steady_milliseconds))
{
}

ProgressTicker::~ProgressTicker()
{
    forget_window();
}

void ProgressTicker::open_progress()
{
    last_refresh_ = clock_();
    forget_window();
    window_ = new ProgressWindow(owner_, [this] {
        cancel_requested_ = true;
        window_ = nullptr;
    });
    window_->show();
    cancel_requested_ = false;
}

ProgressAnswer ProgressTicker::progress_tick(double percent)
{
    if (clock_() - last_refresh_ <= refresh_interval_ms) return ProgressAnswer::proceed;
    if (cancel_requested_) return ProgressAnswer::cancel;
    if (window_ != nullptr) window_->show_percent(percent);
    // The only place where the program handles events during a conversion:
    // the dialog's buttons, the window's Cancel and painting all run here.
    // A quit request taken here stays with the event loops that are waiting
    // below us (Qt marks them to exit), so it is not lost.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    last_refresh_ = clock_();
    return ProgressAnswer::proceed;
}

void ProgressTicker::close_progress()
{
    forget_window();
}

void ProgressTicker::request_cancel()
{
    cancel_requested_ = true;
    forget_window();
}

void ProgressTicker::forget_window()
{
    if (window_ == nullptr) return;
    // Closing the window counts as a cancel, like every other way it goes;
    // the next conversion clears the request before it matters.
    window_->dismiss();
    window_ = nullptr;
}
