/*
 * Puts a word in single quotes for a shell unless it is plain enough to stand bare.
 */
#include "shell_word.h"

#include <algorithm>
#include <cctype>

std::string shell_word(const std::string& word)
{
    // An empty word is quoted as '', or it would vanish from the command line.
    const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '_' || c == '/' || c == '-';
    });
    if (plain) return word;
    std::string quoted = "'";
    // A quote closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}
