/*
 * Builds the one-line messages that the command line programs write to standard error, and the
 * texts that go into them. Problems, notes and warnings share one printing function and differ
 * only in the word before the text.
 */
#include "command_messages.h"

#include <cctype>
#include <cstdio>
#include <locale.h>
#include <string.h>

namespace {
void print_line(std::string_view program, std::string_view subject, std::string_view what)
{
    std::string line(program);
    line += ": ";
    // An empty subject drops its colon too, leaving "program: what".
    if (!subject.empty()) {
        line += subject;
        line += ": ";
    }
    line += what;
    line += '\n';
    // Output already printed goes out first, so that the two streams keep their order on a
    // terminal; the message then follows in one write.
    std::fflush(stdout);
    std::fwrite(line.data(), 1, line.size(), stderr);
}
}  // namespace

void report_problem(std::string_view program, std::string_view subject, std::string_view what)
{
    print_line(program, subject, what);
}

void report_note(std::string_view program, std::string_view subject, std::string_view what)
{
    print_line(program, subject, "note: " + std::string(what));
}

void report_warning(std::string_view program, std::string_view subject, std::string_view what)
{
    print_line(program, subject, "warning: " + std::string(what));
}

std::string system_reason(int error_number)
{
    // The "C" locale, whatever the process's locale: the messages are English.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    std::string text = strerror_l(error_number, c_locale);
    // The cast matters because tolower() is undefined for negative char values.
    if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

std::string with_dialog_text(std::string_view what, std::string_view japanese)
{
    std::string text(what);
    if (!japanese.empty()) text += " (" + std::string(japanese) + ")";
    return text;
}
