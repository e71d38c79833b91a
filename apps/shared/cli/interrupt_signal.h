#pragma once
// Ctrl-C on a long command: the command notices it, stops and cleans up,
// then dies of SIGINT itself, so that a calling shell loop stops too (it
// sees status 130) instead of going on to the next file.
class InterruptCatcher {
public:
    // Catches SIGINT from now on.
    InterruptCatcher();
    // Restores the default action.
    ~InterruptCatcher();
    InterruptCatcher(const InterruptCatcher&) = delete;
    InterruptCatcher& operator=(const InterruptCatcher&) = delete;

    static bool interrupted();
    // After the clean-up: when SIGINT came, restore its default action and
    // raise it again (this does not return); otherwise return exit_code.
    int exit_code_or_die(int exit_code);
};
