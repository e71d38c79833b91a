// trivox with no arguments: the converter dialog, until it closes.
#include <cstdio>
#include <optional>

#include <QApplication>

#include "converter_dialog_main.h"
#include "converter_dialog.h"
#include "display_check.h"
#include "qt_prompts.h"
#include "qt_translations.h"
#include "run_conversion.h"

int run_converter_dialog(int argc, char** argv)
{
    if (const auto message = missing_display_message("trivox", "trivox convert")) {
        std::fputs(message->c_str(), stderr);
        return 1;
    }
    std::optional<UnreachableDisplayGuard> guard(std::in_place, "trivox", "trivox convert");
    QApplication app(argc, argv);
    guard.reset();
    install_qt_translations(app);
    QtPrompts prompts;
    ConverterDialog dialog(prompts, ConversionCommands{conversion_busy, run_conversion});
    dialog.exec();
    return 0;
}
