/*
 * Builds the three windows around commands that do no work and returns them, together with the
 * prompts they use, as one object the caller owns.
 */
#include "dialog_windows.h"

#include "builder_dialog.h"
#include "converter_dialog.h"
#include "progress_window.h"

std::unique_ptr<DialogWindows> make_dialog_windows()
{
    // The prompts member is declared before the windows, so the windows are destroyed first.
    auto all = std::make_unique<DialogWindows>();
    all->windows.emplace_back(
        "builder", std::make_unique<BuilderDialog>(
                       all->prompts, [](const BuildForm&, MessageSink&) { return true; }));
    all->windows.emplace_back(
        "converter",
        std::make_unique<ConverterDialog>(
            all->prompts,
            ConversionCommands{[] { return false; },
                               [](std::string_view, ProgressSink&, MessageSink&) { return true; }}));
    auto progress = std::make_unique<ProgressWindow>(nullptr, [] {});
    progress->show_percent(100.0);
    all->windows.emplace_back("progress", std::move(progress));
    return all;
}
