#pragma once
// A failure as the libraries report it, in parts: the dialog's text, the
// file it is about, and what went wrong with it, either how reading or
// writing it failed or what is wrong with its contents in English. The
// dialogs show the text; the command lines say "FILE: what is wrong" from
// the parts and never read the text back.
#include <string>

enum class FileError { none, not_found, cannot_open, too_large, no_memory, read_error, cannot_create };

struct Fault {
    std::string message;                     // the dialog's text, exactly; empty: no fault
    std::string file;                        // the file it is about, as named to the library; may be empty
    FileError file_error = FileError::none;  // how reading or writing the file failed, if it did
    std::string english;                     // else what is wrong with it, in English (may be empty)
    std::string japanese;                    // the dialog's words for it, without the file's name

    bool failed() const { return !message.empty(); }
};

// A fault of a file's contents: the dialog's "FILE : 日本語 : English".
Fault contents_fault(const std::string& file, const std::string& japanese, const std::string& english);

// A fault without a file (a setting out of range): the dialog's text alone.
Fault plain_fault(const std::string& message);
