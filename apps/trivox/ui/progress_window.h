#pragma once
// The modeless window that shows how far a conversion has come and offers
// to cancel it. Its Cancel button, its close box, Escape and its
// destruction all mean "cancel": the window reports that once and goes.
#include <functional>

#include <QDialog>
#include <QLabel>

class ProgressWindow final : public QDialog {
public:
    // `gone` runs once, when the window is cancelled, closed or destroyed.
    ProgressWindow(QWidget* owner, std::function<void()> gone);
    ~ProgressWindow() override;

    // The refresh command: shows the percentage as "進行度12.5000%".
    void show_percent(double percent);
    QString text() const { return text_->text(); }

    // Hides the window at once and deletes it when control is back in an
    // event loop; reports `gone`.
    void dismiss();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void report_gone();

    QLabel* text_;
    std::function<void()> gone_;
};

namespace progress_id {
inline constexpr int cancel = 1001;
}
