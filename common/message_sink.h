#pragma once
// Where a command's one closing message goes: a message box in the dialogs,
// standard output on the command line.
#include <string_view>

enum class MessageIcon { none, warning };

class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void show_message(std::string_view text, MessageIcon icon) = 0;
};
