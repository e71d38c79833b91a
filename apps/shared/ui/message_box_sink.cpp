/*
 * Converts UTF-8 text by explicit length, since a view needs no terminator, and forwards it.
 */
#include "message_box_sink.h"

void MessageBoxSink::show_message(std::string_view text, MessageIcon icon)
{
    prompts_.show_message(owner_, caption_,
                          QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                          icon);
}
