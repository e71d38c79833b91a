/*
 * Builds a small window whose cancel button, close box and Escape all lead to dismiss(), which
 * hides it, reports through gone_ and schedules its deletion. The destructor reports too, for a
 * window deleted along with its owner, and report_gone() lets only the first report through.
 */
#include "progress_window.h"

#include <QCloseEvent>
#include <QPushButton>

#include "dialog_controls.h"
#include "dialog_font.h"
#include "progress_text.h"
#include "window_placement.h"

namespace {
const ControlSpec progress_controls[] = {
    {ControlKind::label, -1, "", 7, 7, 150, 12},
    {ControlKind::push_button, progress_id::cancel, "キャンセル", 129, 33, 50, 20},
};
}  // namespace

ProgressWindow::ProgressWindow(QWidget* owner, std::function<void()> gone)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      gone_(std::move(gone))
{
    setWindowTitle(QStringLiteral("Dialog"));
    setModal(false);
    setFont(progress_window_font());
    const DialogUnits units(font());
    setFixedSize(units.size(186, 60));
    text_ = static_cast<QLabel*>(add_control(*this, units, progress_controls[0]));
    auto* cancel = static_cast<QPushButton*>(add_control(*this, units, progress_controls[1]));
    // Any command of this window cancels; Enter on the focused button too.
    cancel->setAutoDefault(true);
    connect(cancel, &QPushButton::clicked, this, [this] { dismiss(); });
    // Beside the dialog, not over it: its path box and buttons stay in
    // reach while the conversion runs.
    if (owner != nullptr)
        move_beside(*this, *owner);
}

ProgressWindow::~ProgressWindow()
{
    report_gone();
}

void ProgressWindow::show_percent(double percent)
{
    text_->setText(QString::fromStdString(progress_text(percent)));
}

void ProgressWindow::dismiss()
{
    hide();
    report_gone();
    // Deletion waits for the event loop because dismiss() can run inside this window's own click
    // or close handler.
    deleteLater();
}

void ProgressWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    dismiss();
}

void ProgressWindow::reject()
{
    dismiss();
}

void ProgressWindow::report_gone()
{
    if (!gone_) return;
    auto gone = std::move(gone_);
    // A moved-from std::function has an unspecified value, so it is cleared before the call; a
    // nested report or the destructor's then finds it empty.
    gone_ = nullptr;
    gone();
}
