/*
 * Registers options with CLI11 whose values are tested as text before CLI11 stores them in the
 * caller's variable. Each add function hands its own test to checked(), which first refuses a
 * value that looks like an option; an empty result accepts the value and other text becomes the
 * error message. CLI11 keeps a reference to the variable, so it must outlive the parse. Where the
 * help shows a default, it is what the variable holds when the option is added, so it has to be
 * set before that.
 */
#include "option_checks.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace {

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// "-5" is a value; "-x" and "--last" are options.
bool looks_like_option(const std::string& value)
{
    // A lone "-" passes as a value, and so does "-.5", whose second character is a point.
    return value.size() > 1 && value[0] == '-' && !(value[1] >= '0' && value[1] <= '9') && value[1] != '.';
}

std::string number_text(double value)
{
    // A stream drops trailing zeros, so a bound of 100.0 reads "100" in a message, where
    // std::to_string would give "100.000000".
    std::ostringstream out;
    out << value;
    return out.str();
}

// Messages start behind the option's name: CLI11 puts "name: " in front,
// which the program's error text turns into "name ".
// "first picture number (default: 0)"
std::string with_default(const std::string& description, const std::string& value)
{
    return value.empty() ? description : description + " (default: " + value + ")";
}

CLI::Validator checked(std::function<std::string(const std::string&)> check)
{
    return CLI::Validator(
        [check = std::move(check)](std::string& value) -> std::string {
            // Comes before the option's own check, so that a forgotten value gets this message
            // whatever kind of value the option takes.
            if (looks_like_option(value)) return "needs a value";
            return check(value);
        },
        "", "");
}

}  // namespace

bool read_whole_number(const std::string& text, long long& value)
{
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use: "89abc" yields 89 with stop at the
    // "a", so only stop == end shows that the whole text was a number. The 89 is already in value
    // by then, so callers may use value only when the result is true.
    return error == std::errc() && stop == end && !text.empty();
}

bool read_decimal_number(const std::string& text, double& value)
{
    // Only digits, a point, an exponent and a sign: no "inf", "nan" or hex.
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+')) return false;
    // A leading plus is refused, while the one in "1e+3" is part of the exponent and passes.
    if (!text.empty() && text[0] == '+') return false;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::general);
    return error == std::errc() && stop == end && !text.empty() && std::isfinite(value);
}

std::string choice_list(std::initializer_list<const char*> choices)
{
    std::string text;
    std::size_t i = 0;
    for (const char* choice : choices) {
        // With three choices, i = 1 adds ", " and i = 2 adds " or ", because 2 + 1 equals the
        // size.
        if (i > 0) text += i + 1 == choices.size() ? " or " : ", ";
        text += choice;
        ++i;
    }
    return text;
}

CLI::Option* add_checked_option(CLI::App& app, const std::string& name, std::string& text,
                                std::function<std::string(const std::string&)> check, const std::string& description)
{
    return app.add_option(name, text, description)->check(checked(std::move(check)));
}

CLI::Option* add_text_option(CLI::App& app, const std::string& name, std::string& value,
                             const std::string& description)
{
    return app.add_option(name, value, description)->check(checked([](const std::string&) { return std::string(); }));
}

CLI::Option* add_whole_number_option(CLI::App& app, const std::string& name, std::string& text, long long low,
                                     long long high, const std::string& description)
{
    return app.add_option(name, text, with_default(description, text))
        ->type_name("N")
        ->check(checked([low, high](const std::string& value) -> std::string {
            long long number = 0;
            // The reader comes first, so number is compared only when the whole text was read;
            // both bounds are themselves allowed.
            if (read_whole_number(value, number) && number >= low && number <= high) return {};
            return "must be a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                   ", not " + quoted(value);
        }));
}

CLI::Option* add_whole_number_option(CLI::App& app, const std::string& name, int& value, int low, int high,
                                     const std::string& description)
{
    return app.add_option(name, value, with_default(description, std::to_string(value)))
        ->type_name("N")
        ->check(checked([low, high](const std::string& text) -> std::string {
            long long number = 0;
            // The bounds are ints, so a number that passes here also fits value, although it is
            // read as a long long.
            if (read_whole_number(text, number) && number >= low && number <= high) return {};
            return "must be a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                   ", not " + quoted(text);
        }));
}

CLI::Option* add_decimal_option(CLI::App& app, const std::string& name, std::string& text, double low,
                                double high, const std::string& description)
{
    return app.add_option(name, text, with_default(description, text))
        ->type_name("X")
        ->check(checked([low, high](const std::string& value) -> std::string {
            double number = 0.0;
            if (read_decimal_number(value, number) && number >= low && number <= high) return {};
            return "must be a number from " + number_text(low) + " to " + number_text(high) + ", not " +
                   quoted(value);
        }));
}

CLI::Option* add_choice_option(CLI::App& app, const std::string& name, std::string& value,
                               std::initializer_list<const char*> choices, const std::string& description)
{
    // The check runs during the parse, when the array behind choices may be gone, so the lambda
    // holds its own copies of the strings and of the list for the message.
    std::vector<std::string> allowed(choices.begin(), choices.end());
    const std::string list = choice_list(choices);
    std::string type;
    // Choices "a" and "b" give "a|b", which the help shows as the option's type.
    for (const std::string& choice : allowed) type += (type.empty() ? "" : "|") + choice;
    return app.add_option(name, value, with_default(description, value))
        ->type_name(type)
        ->check(checked([allowed, list](const std::string& text) -> std::string {
            for (const std::string& choice : allowed)
                if (text == choice) return {};
            return "must be " + list + ", not " + quoted(text);
        }));
}
