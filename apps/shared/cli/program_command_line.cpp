/*
 * Parses the command line with CLI11, then checks the required options of the chosen subcommand
 * and runs its action, whose result becomes the exit status. Commands, their actions and their
 * required options are collected first; run() uses them all. Parse errors are reworded by
 * problem_text() and printed with a pointer to the help of the deepest subcommand reached, and the
 * status is then 2.
 */
#include "program_command_line.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <sstream>

#include "command_messages.h"

namespace {

std::string after_colon(const std::string& text)
{
    const std::size_t colon = text.find(": ");
    return colon == std::string::npos ? text : text.substr(colon + 2);
}

// CLI11's texts, said the way this program says them.
std::string problem_text(const CLI::ParseError& error)
{
    const std::string what = error.what();
    if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
        std::istringstream words(after_colon(what));
        std::string first;
        // Only the first leftover argument is reported. "--frst=3" is cut at the "=" and gives
        // "unknown option --frst".
        words >> first;
        if (first.size() > 1 && first[0] == '-') return "unknown option " + first.substr(0, first.find('='));
        return "unexpected argument \"" + first + "\"";
    }
    // Must stay ahead of the ArgumentMismatch case: this text has the option's bare name as its
    // first word, not "name: " in front.
    if (what.find("flag override") != std::string::npos) return "--" + what.substr(0, what.find(' ')) + " takes no value";
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
        const std::string name = what.substr(0, what.find(':'));
        // The kinds of mismatch are told apart by words in CLI11's own text, so these searches
        // depend on its wording.
        if (what.find("missing") != std::string::npos) return name + " needs a value";
        if (what.find("At Most") != std::string::npos) return name + " is given more than once";
        return name + " takes no value";
    }
    if (dynamic_cast<const CLI::ValidationError*>(&error) != nullptr) {
        // "--first: must be ..." from the checks of option_checks.h
        const std::size_t colon = what.find(": ");
        return colon == std::string::npos ? what : what.substr(0, colon) + " " + what.substr(colon + 2);
    }
    return what;
}

// The subcommand being parsed when the error came, for the pointer to its help.
std::string command_path(const CLI::App& app)
{
    std::string path = app.get_name();
    const CLI::App* at = &app;
    for (;;) {
        // Called without a filter, this returns the subcommands already parsed, so an error inside
        // "build" leads to "reelcart build".
        const auto chosen = at->get_subcommands();
        if (chosen.empty()) return path;
        at = chosen.front();
        path += " " + at->get_name();
    }
}

}  // namespace

const char* program_version() { return PROGRAM_VERSION; }

// program_ is declared before app_ and so is initialised first; app_ has to read the member,
// because the parameter has been moved from.
ProgramCommandLine::ProgramCommandLine(std::string program, std::string description)
    : program_(std::move(program)), app_(std::move(description), program_)
{
    app_.set_version_flag("--version", program_ + " " + program_version(), "print the version and exit");
    app_.set_help_flag("-h,--help", "print this help and exit");
    // No subcommand at all is let through here, so that run() can answer it with the whole help.
    app_.require_subcommand(0, 1);
}

CLI::App* ProgramCommandLine::add_command(const std::string& name, const std::string& description,
                                          std::function<int()> action)
{
    CLI::App* command = app_.add_subcommand(name, description);
    command->set_help_flag("-h,--help", "print this help and exit");
    // Kept here instead of as a CLI11 callback, which would run during the parse, before the
    // required options are checked.
    actions_[command] = std::move(action);
    return command;
}

CLI::Option* ProgramCommandLine::required(CLI::Option* option)
{
    required_.push_back(option);
    option->description(option->get_description() + " (required)");
    return option;
}

int ProgramCommandLine::run(int argc, char** argv)
{
    try {
        // CLI11 signals help and version by exceptions derived from ParseError, so their handlers
        // must come before the general one.
        app_.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app_.help();
        return 0;
    } catch (const CLI::CallForVersion& version) {
        std::cout << version.what() << "\n";
        return 0;
    } catch (const CLI::ParseError& error) {
        report_problem(program_, "", problem_text(error));
        std::fprintf(stderr, "Run \"%s --help\" for the options.\n", command_path(app_).c_str());
        return 2;
    }
    for (const CLI::App* command : app_.get_subcommands()) {
        const std::vector<const CLI::Option*> own = command->get_options();
        for (const CLI::Option* option : required_) {
            // required_ mixes the options of all commands; those that are not the chosen command's
            // own are skipped.
            if (option->count() > 0 || std::find(own.begin(), own.end(), option) == own.end()) continue;
            report_problem(program_, "", option->get_name() + " is required");
            std::fprintf(stderr, "Run \"%s --help\" for the options.\n", command_path(app_).c_str());
            return 2;
        }
        const auto action = actions_.find(command);
        if (action != actions_.end()) return action->second();
    }
    // Reached when no subcommand was given: the help goes to standard error, since this counts as
    // a wrong command line.
    std::fputs(app_.help().c_str(), stderr);
    return 2;
}
