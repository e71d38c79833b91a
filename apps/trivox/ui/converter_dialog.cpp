/*
 * Builds the converter dialog from a table of controls and connects its buttons to the file
 * prompt, the conversion and its progress ticker. A conversion runs inside convert(), and its
 * progress ticks let events through, so clicks and close requests can arrive while it is still on
 * the stack. The exit, close and destruction paths therefore check busy() and ask for a cancel,
 * which takes effect at a later tick.
 */
#include "converter_dialog.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "dialog_controls.h"
#include "dialog_font.h"
#include "message_box_sink.h"
#include "program_icon.h"

namespace {

// The four numbers are left, top, width and height in dialog units. The ids are what
// find_control() looks up; the label has -1 because nothing looks for it.
const ControlSpec converter_controls[] = {
    {ControlKind::label, -1, "ＷＡＶＥファイル", 20, 15, 90, 8},
    {ControlKind::edit, converter_id::path, "", 20, 25, 90, 22},
    {ControlKind::push_button, converter_id::browse, "参照", 120, 25, 40, 22},
    {ControlKind::push_button, converter_id::convert, "変換", 20, 65, 50, 24},
    {ControlKind::push_button, converter_id::exit, "終了", 110, 65, 50, 24},
};

const OpenFileFilter wave_filter{QStringLiteral("WAVE File  （ *.wav ）"), QStringLiteral("*.wav"),
                                 QStringLiteral("wav")};

}  // namespace

// CustomizeWindowHint turns off the default title bar hints, so only the ones listed here apply.
ConverterDialog::ConverterDialog(Prompts& prompts, ConversionCommands commands,
                                 ProgressTicker::Clock clock)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      prompts_(prompts),
      commands_(std::move(commands)),
      progress_(this, std::move(clock))
{
    setWindowTitle(QStringLiteral("trivox"));
    setWindowIcon(trivox_icon());
    setFont(main_dialog_font());
    // Measured after setFont(), because the units come from the dialog's font. With a character
    // width of 6 and a pixel size of 12, 181 x 110 units become 271 x 165 pixels.
    const DialogUnits units(font());
    setFixedSize(units.size(181, 110));
    for (const ControlSpec& control : converter_controls) add_control(*this, units, control);

    connect(find_control<QPushButton>(*this, converter_id::browse), &QPushButton::clicked, this,
            [this] { browse_wave(); });
    connect(find_control<QPushButton>(*this, converter_id::convert), &QPushButton::clicked,
            this, [this] { convert(); });
    connect(find_control<QPushButton>(*this, converter_id::exit), &QPushButton::clicked, this,
            [this] { exit_pressed(); });
    find_control<QLineEdit>(*this, converter_id::path)->setFocus();
}

ConverterDialog::~ConverterDialog()
{
    // Members are destroyed after this body, so progress_ can still take the request.
    if (commands_.busy()) progress_.request_cancel();
}

void ConverterDialog::keyPressEvent(QKeyEvent* event)
{
    // Enter and Escape neither press a button nor close the dialog.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // Returning here keeps the key from QDialog, whose own handler would reject on Escape and
    // click the default button on Enter.
    case Qt::Key_Escape: event->accept(); return;
    default: QDialog::keyPressEvent(event);
    }
}

void ConverterDialog::closeEvent(QCloseEvent* event)
{
    // The close box always closes; a running conversion is cancelled first
    // and ends at its next tick, with its message, before the program does.
    if (commands_.busy()) progress_.request_cancel();
    QDialog::closeEvent(event);
}

void ConverterDialog::browse_wave()
{
    // When the user cancels, the path already in the field stays.
    if (const auto path = prompts_.open_file(this, wave_filter))
        find_control<QLineEdit>(*this, converter_id::path)->setText(*path);
}

void ConverterDialog::convert()
{
    // While a conversion runs, this click arrives from one of its progress
    // ticks; the conversion itself ignores it then.
    const std::string path = find_control<QLineEdit>(*this, converter_id::path)->text().toStdString();
    // A local is enough because the conversion runs within the call below.
    MessageBoxSink messages(prompts_, this, QStringLiteral("trivox"));
    commands_.convert(path, progress_, messages);
}

void ConverterDialog::exit_pressed()
{
    // Unlike the close box, this button leaves the dialog open while a conversion runs: the first
    // press only cancels, and a press after the conversion has ended closes it.
    if (commands_.busy()) {
        progress_.request_cancel();
        return;
    }
    accept();
}
