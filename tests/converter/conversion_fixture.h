#pragma once
// Runs the convert command in a fresh working folder of its own and records
// what it reports.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "run_conversion.h"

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
    void SetUp() override
    {
        previous_ = std::filesystem::current_path();
        // A parameterised test's name holds a '/': keep the folder one level
        // deep, so that removing it leaves nothing behind.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        folder_ = std::filesystem::temp_directory_path() /
                  ("converter_" + std::to_string(::getpid()) + "_" + name);
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        std::filesystem::current_path(folder_);
    }
    void TearDown() override
    {
        std::filesystem::current_path(previous_);
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add);
        std::filesystem::remove_all(folder_);
    }

    static void write_file(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        std::ofstream(name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static std::vector<std::uint8_t> read_file(const std::string& name)
    {
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The names in the folder (and its subfolders), sorted.
    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_)) {
            if (entry.is_regular_file()) names.push_back(std::filesystem::relative(entry.path(), folder_).string());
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
    std::filesystem::path previous_;
    std::filesystem::path folder_;
};
