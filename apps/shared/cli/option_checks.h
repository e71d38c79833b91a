#pragma once
// Options whose values the command line checks strictly, each with one
// message that names the option and what it takes:
//   --first needs a value
//   --first must be a whole number from 0 to 9999, not "89abc"
// A value that looks like another option ("--first --last 5") means the
// value was forgotten, so it is refused instead of taken. The dialogs read
// their edit boxes leniently; only the command line is this strict.
#include <functional>
#include <initializer_list>
#include <string>

#include <CLI/CLI.hpp>

// Any text (a path).
CLI::Option* add_text_option(CLI::App& app, const std::string& name, std::string& value,
                             const std::string& description);

// A text that check accepts (it returns "") or refuses (it returns what the
// value must be, e.g. "must be a time ..."), kept as given.
CLI::Option* add_checked_option(CLI::App& app, const std::string& name, std::string& text,
                                std::function<std::string(const std::string&)> check, const std::string& description);

// A whole number in [low, high], kept as the text given.
CLI::Option* add_whole_number_option(CLI::App& app, const std::string& name, std::string& text, long long low,
                                     long long high, const std::string& description);
CLI::Option* add_whole_number_option(CLI::App& app, const std::string& name, int& value, int low, int high,
                                     const std::string& description);

// A decimal number (digits, an optional fraction and exponent) in
// [low, high], kept as the text given.
CLI::Option* add_decimal_option(CLI::App& app, const std::string& name, std::string& text, double low,
                                double high, const std::string& description);

// One of the choices, exactly as written.
CLI::Option* add_choice_option(CLI::App& app, const std::string& name, std::string& value,
                               std::initializer_list<const char*> choices, const std::string& description);

// "a, b or c"
std::string choice_list(std::initializer_list<const char*> choices);

// The strict readers behind the options, for checks that span options.
bool read_whole_number(const std::string& text, long long& value);
bool read_decimal_number(const std::string& text, double& value);
