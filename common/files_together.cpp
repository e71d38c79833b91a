#include "files_together.h"

#include <filesystem>
#include <vector>

#include "file_system.h"
#include "whole_file.h"

namespace {

std::string staged(const std::string& path) { return path + std::string(staged_save_suffix); }
std::string backup(const std::string& path) { return path + std::string(backup_save_suffix); }

struct Placement {
    bool had_earlier = false;
    bool backed_up = false;
    bool placed = false;
};

// Puts back what was there before; removes what was staged.
void roll_back(FileSystem& files, std::span<const FileToSave> saves, const std::vector<Placement>& done)
{
    for (std::size_t i = 0; i < saves.size(); ++i) {
        const std::string& path = saves[i].path;
        if (done[i].placed && !done[i].backed_up) files.remove(path);
        if (done[i].backed_up) files.rename(backup(path), path);
        if (!done[i].placed) files.remove(staged(path));
    }
}

}  // namespace

SaveTogetherResult save_whole_files_together(const FileMessages& messages, std::span<const FileToSave> saves)
{
    FileSystem& files = current_file_system();
    const auto failure = [&](std::size_t index) {
        return SaveTogetherResult{std::string(messages.cannot_create), index};
    };
    // A rename passes over a write protection, so it is checked first.
    for (std::size_t i = 0; i < saves.size(); ++i)
        if (files.is_write_protected(saves[i].path)) return failure(i);

    for (std::size_t i = 0; i < saves.size(); ++i) {
        std::string message = save_whole_file(messages, staged(saves[i].path), saves[i].data, saves[i].length);
        if (!message.empty()) {
            for (std::size_t j = 0; j < i; ++j) files.remove(staged(saves[j].path));
            return {std::move(message), i};
        }
    }

    std::vector<Placement> done(saves.size());
    for (std::size_t i = 0; i < saves.size(); ++i) {
        const std::string& path = saves[i].path;
        std::error_code error;
        done[i].had_earlier = std::filesystem::exists(std::filesystem::symlink_status(path, error));
        if (done[i].had_earlier) {
            if (!files.rename(path, backup(path))) {
                roll_back(files, saves, done);
                return failure(i);
            }
            done[i].backed_up = true;
        }
        if (!files.rename(staged(path), path)) {
            roll_back(files, saves, done);
            return failure(i);
        }
        done[i].placed = true;
    }
    for (std::size_t i = 0; i < saves.size(); ++i)
        if (done[i].backed_up) files.remove(backup(saves[i].path));
    return {};
}
