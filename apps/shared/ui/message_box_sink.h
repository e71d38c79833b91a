#pragma once
// A command's closing message as a message box owned by the dialog, with the
// program's name as caption.
#include <QString>
#include <QWidget>

#include "message_sink.h"
#include "prompts.h"

class MessageBoxSink final : public MessageSink {
public:
    MessageBoxSink(Prompts& prompts, QWidget* owner, QString caption)
        : prompts_(prompts), owner_(owner), caption_(std::move(caption)) {}

    void show_message(std::string_view text, MessageIcon icon) override;

private:
    Prompts& prompts_;
    QWidget* owner_;
    QString caption_;
};
