#pragma once
// The command lines' messages on standard error, one line each:
//   program: FILE: what is wrong
// FILE may also be an option ("--first") when the command line is at fault.
#include <string>
#include <string_view>

void report_problem(std::string_view program, std::string_view subject, std::string_view what);
// "program: FILE: note: what", for what the user should know but is no failure.
void report_note(std::string_view program, std::string_view subject, std::string_view what);

// "program: FILE: warning: what", for input that will likely not give what
// the user wants.
void report_warning(std::string_view program, std::string_view subject, std::string_view what);

// The system's reason for an errno value in English, starting in lower case
// ("permission denied", "is a directory").
std::string system_reason(int error_number);

// what, followed by " (japanese)" when there is a Japanese text to add; the
// user who knows the dialog recognises its message.
std::string with_dialog_text(std::string_view what, std::string_view japanese);
