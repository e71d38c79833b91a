// trivox with no arguments: the converter dialog, until it closes.
#include <QApplication>

#include "converter_dialog_main.h"
#include "converter_dialog.h"
#include "qt_prompts.h"
#include "qt_application.h"
#include "run_conversion.h"

int run_converter_dialog(int argc, char** argv)
{
    return run_qt_application(argc, argv, "trivox", "trivox convert", [](QApplication&) {
        QtPrompts prompts;
        ConverterDialog dialog(prompts, ConversionCommands{conversion_busy, run_conversion});
        dialog.exec();
        return 0;
    });
}
