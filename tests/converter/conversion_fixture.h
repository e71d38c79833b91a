#pragma once
// Runs the convert command in a fresh working folder of its own and records
// what it reports.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "run_conversion.h"
#include "temporary_folder.h"
#include "test_files.h"

struct RecordingMessages : MessageSink {
    std::vector<std::string> texts;
    std::vector<MessageIcon> icons;
    void show_message(std::string_view text, MessageIcon icon) override
    {
        texts.emplace_back(text);
        icons.push_back(icon);
    }
};

// Counts the calls; answers cancel at tick number cancel_at (from 1), if set.
struct RecordingProgress : ProgressSink {
    long cancel_at = -1;
    long ticks = 0;
    int opened = 0;
    int closed = 0;
    double last_percent = -1;
    std::vector<std::string>* files_seen_at_cancel = nullptr;
    void open_progress() override { ++opened; }
    ProgressAnswer progress_tick(double percent) override
    {
        last_percent = percent;
        return ++ticks == cancel_at ? ProgressAnswer::cancel : ProgressAnswer::proceed;
    }
    void close_progress() override { ++closed; }
};

class ConversionFolder : public ::testing::Test {
protected:
    // The names in the folder (and its subfolders), sorted.
    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.path())) {
            if (entry.is_regular_file())
                names.push_back(std::filesystem::relative(entry.path(), folder_.path()).string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    bool convert(std::string_view path_text)
    {
        return run_conversion(path_text, progress, messages);
    }

    RecordingMessages messages;
    RecordingProgress progress;

private:
    TemporaryFolder folder_{TemporaryFolder::Enter::yes};
};
