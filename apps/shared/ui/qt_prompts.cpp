#include "qt_prompts.h"

#include <QFileDialog>
#include <QMessageBox>

#include "dialog_font.h"

void QtPrompts::show_message(QWidget* owner, const QString& caption, const QString& text,
                             MessageIcon icon)
{
    QMessageBox box(icon == MessageIcon::warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                    caption, text, QMessageBox::Ok, owner);
    // A window does not take its owner's font; the messages are Japanese
    // and need the Japanese face as much as the dialogs do.
    box.setFont(main_dialog_font());
    // Shown as given: a file name such as "<b>clip.s02" is no markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

std::optional<QString> QtPrompts::open_file(QWidget* owner, const OpenFileFilter& filter)
{
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Qt reads a filter as "description (pattern)"; the description already
    // shows the pattern, so the dialog hides the part in parentheses.
    dialog.setNameFilter(filter.description + QStringLiteral(" (") + filter.pattern +
                         QStringLiteral(")"));
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setDefaultSuffix(filter.default_suffix);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    return QFileInfo(chosen.front()).absoluteFilePath();
}
