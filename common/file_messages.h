#pragma once
// The texts that whole-file loading and saving report. The two programs share
// the logic; only the not-found and creation texts differ between them.
#include <string>
#include <string_view>

#include "fault.h"

struct FileMessages {
    // Builds the not-found message from the path as it was passed.
    std::string (*not_found)(std::string_view path);
    std::string_view cannot_open;
    std::string_view no_memory;
    std::string_view read_error;
    std::string_view cannot_create;
};

// Said of a file whose length does not fit the signed 32-bit length; the
// path comes first so the user sees which file.
std::string file_too_large_message(std::string_view path);

extern const FileMessages reelcart_file_messages;
extern const FileMessages trivox_file_messages;

// The dialog's text for a failed load or save of path, and the fault in parts.
Fault file_fault(const FileMessages& messages, FileError fault, const std::string& path);
