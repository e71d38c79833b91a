#pragma once
// The prompts shown to a user: QMessageBox and QFileDialog.
#include "prompts.h"

class QtPrompts final : public Prompts {
public:
    void show_message(QWidget* owner, const QString& caption, const QString& text,
                      MessageIcon icon) override;
    std::optional<QString> open_file(QWidget* owner, const OpenFileFilter& filter) override;
};
