#pragma once
// The start of every window of the programs: without a display the program
// says so and names its command line (exit 1), a display that is named but
// cannot be reached gets the same pointer instead of Qt's abort, and Qt's own
// texts come in the user's language. Then run() with the application; its
// result is the exit status.
#include <functional>

class QApplication;

int run_qt_application(int argc, char** argv, const char* program, const char* command_line,
                       const std::function<int(QApplication&)>& run);
