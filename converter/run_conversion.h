#pragma once
// The converter's convert command ("変換"): WAV in, "<name>_test.wav",
// "<name>.bin" and "psgtable.bin" out, exactly one message (none when a
// conversion is already running).
#include <string_view>

#include "message_sink.h"
#include "progress_sink.h"

// Set from the moment the progress window opens until the command returns;
// while set, a new convert command is ignored. The dialog reads it to decide
// whether "終了" cancels or closes.
bool conversion_busy();

// True when the final message was "終了しました".
bool run_conversion(std::string_view path_text, ProgressSink& progress, MessageSink& messages);

// The same command with the quality search of quality_search.h instead of
// the exact search: the same three files in the same formats, the same
// messages, and "<name>_test.wav" sounding as the cartridge plays.
bool run_quality_conversion(std::string_view path_text, ProgressSink& progress, MessageSink& messages);
