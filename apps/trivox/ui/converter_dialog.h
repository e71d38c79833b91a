#pragma once
// The converter's one window: the WAV path, browse, convert and exit. A
// conversion runs inside the convert button's click and lets this dialog
// handle events at its progress ticks, so the exit button and the close
// box can cancel it.
#include <functional>
#include <string_view>

#include <QDialog>

#include "message_sink.h"
#include "progress_sink.h"
#include "progress_ticker.h"
#include "prompts.h"

// The conversion logic as the dialog calls it: `conversion_busy` and
// `run_conversion` in the program, stand-ins in tests.
struct ConversionCommands {
    std::function<bool()> busy;
    std::function<bool(std::string_view, ProgressSink&, MessageSink&)> convert;
};

namespace converter_id {
enum : int { path = 1000, browse = 1001, convert = 1002, exit = 1003 };
}

class ConverterDialog final : public QDialog {
public:
    ConverterDialog(Prompts& prompts, ConversionCommands commands,
                    ProgressTicker::Clock clock = {});
    ~ConverterDialog() override;

    ProgressTicker& progress() { return progress_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void browse_wave();
    void convert();
    void exit_pressed();

    Prompts& prompts_;
    ConversionCommands commands_;
    ProgressTicker progress_;
};
