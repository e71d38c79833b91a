// reelcart with no arguments: the builder dialog, until it closes.
#include <QApplication>

#include "builder_dialog.h"
#include "builder_dialog_main.h"
#include "qt_prompts.h"
#include "qt_application.h"
#include "run_build.h"

int run_builder_dialog(int argc, char** argv)
{
    return run_qt_application(argc, argv, "reelcart", "reelcart build", [](QApplication&) {
        QtPrompts prompts;
        BuilderDialog dialog(prompts, run_build);
        dialog.exec();
        return 0;
    });
}
