// reelcart with no arguments: the builder dialog, until it closes.
#include <cstdio>
#include <optional>

#include <QApplication>

#include "builder_dialog.h"
#include "builder_dialog_main.h"
#include "display_check.h"
#include "qt_prompts.h"
#include "qt_translations.h"
#include "run_build.h"

int run_builder_dialog(int argc, char** argv)
{
    if (const auto message = missing_display_message("reelcart", "reelcart build")) {
        std::fputs(message->c_str(), stderr);
        return 1;
    }
    std::optional<UnreachableDisplayGuard> guard(std::in_place, "reelcart", "reelcart build");
    QApplication app(argc, argv);
    guard.reset();
    install_qt_translations(app);
    QtPrompts prompts;
    BuilderDialog dialog(prompts, run_build);
    dialog.exec();
    return 0;
}
