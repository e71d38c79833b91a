#include "interrupt_signal.h"

#include <csignal>

namespace {
// Set by the handler; a signal handler can reach nothing else.
volatile std::sig_atomic_t interrupt_seen = 0;

extern "C" void note_interrupt(int) { interrupt_seen = 1; }

void set_action(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}
}  // namespace

InterruptCatcher::InterruptCatcher()
{
    interrupt_seen = 0;
    set_action(note_interrupt);
}

InterruptCatcher::~InterruptCatcher() { set_action(SIG_DFL); }

bool InterruptCatcher::interrupted() { return interrupt_seen != 0; }

int InterruptCatcher::exit_code_or_die(int exit_code)
{
    if (!interrupted()) return exit_code;
    set_action(SIG_DFL);
    std::raise(SIGINT);
    return 130;  // only if SIGINT is blocked
}
