#pragma once
// The command's one closing message, kept instead of shown: the command line
// says it in English itself.
#include <string>
#include <string_view>

#include "message_sink.h"

class KeptMessage final : public MessageSink {
public:
    void show_message(std::string_view text, MessageIcon) override { text_ = text; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};
