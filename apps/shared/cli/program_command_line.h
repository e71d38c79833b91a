#pragma once
// One program's command line: its subcommands, each added by its own file,
// --help and --version, and the exit status users expect: 0 for success,
// 1 for a failure, 2 for a wrong command line (said on standard error as
// "program: --first needs a value" with a pointer to --help).
//
//   ProgramCommandLine line("reelcart", "Builds MSX movie cartridges.");
//   add_build_command(line);   // line.add_command("build", ..., action)
//   return line.run(argc, argv);
#include <functional>
#include <map>
#include <vector>
#include <string>

#include <CLI/CLI.hpp>

class ProgramCommandLine {
public:
    ProgramCommandLine(std::string program, std::string description);

    const std::string& program() const { return program_; }
    CLI::App& app() { return app_; }

    // A subcommand whose action runs once the whole command line has parsed
    // and gives the exit status. Options are added to the returned App.
    CLI::App* add_command(const std::string& name, const std::string& description, std::function<int()> action);

    // Marks an option (or the positional argument) as required. The check
    // comes after the whole command line has parsed, so that an unknown
    // option is called unknown instead of a missing one being asked for.
    CLI::Option* required(CLI::Option* option);

    int run(int argc, char** argv);

private:
    std::string program_;
    CLI::App app_;
    std::map<const CLI::App*, std::function<int()>> actions_;
    std::vector<const CLI::Option*> required_;
};

// The version that --version prints, e.g. "1.0.0".
const char* program_version();
