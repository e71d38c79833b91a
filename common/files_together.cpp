#include "files_together.h"

#include <filesystem>
#include <vector>

#include "file_system.h"
#include "whole_file.h"

namespace {

std::string backup(const std::string& path) { return path + std::string(backup_save_suffix); }

struct Placement {
    bool had_earlier = false;
    bool backed_up = false;
    bool placed = false;
};

// Puts back what was there before; removes what was staged.
void roll_back(FileSystem& files, std::span<const std::string> paths, const std::vector<Placement>& done)
{
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string& path = paths[i];
        if (done[i].placed && !done[i].backed_up) files.remove(path);
        if (done[i].backed_up) files.rename(backup(path), path);
        if (!done[i].placed) files.remove(staged_path(path));
    }
}

// The staged files in place, in order; each earlier file is kept aside until
// all are placed.
SaveTogetherResult place_staged(FileSystem& files, const FileMessages& messages, std::span<const std::string> paths)
{
    const auto failure = [&](std::size_t index) {
        return SaveTogetherResult{std::string(messages.cannot_create), index};
    };
    std::vector<Placement> done(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string& path = paths[i];
        std::error_code error;
        done[i].had_earlier = std::filesystem::exists(std::filesystem::symlink_status(path, error));
        if (done[i].had_earlier) {
            if (!files.rename(path, backup(path))) {
                roll_back(files, paths, done);
                return failure(i);
            }
            done[i].backed_up = true;
        }
        if (!files.rename(staged_path(path), path)) {
            roll_back(files, paths, done);
            return failure(i);
        }
        done[i].placed = true;
    }
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (done[i].backed_up) files.remove(backup(paths[i]));
    return {};
}

}  // namespace

std::string staged_path(const std::string& path) { return path + std::string(staged_save_suffix); }

SaveTogetherResult save_whole_files_together(const FileMessages& messages, std::span<const FileToSave> saves)
{
    FileSystem& files = current_file_system();
    // A rename passes over a write protection, so it is checked first.
    for (std::size_t i = 0; i < saves.size(); ++i)
        if (files.is_write_protected(saves[i].path)) return {std::string(messages.cannot_create), i};

    std::vector<std::string> paths;
    for (std::size_t i = 0; i < saves.size(); ++i) {
        std::string message = save_whole_file(messages, staged_path(saves[i].path), saves[i].data, saves[i].length);
        if (!message.empty()) {
            for (const std::string& path : paths) files.remove(staged_path(path));
            return {std::move(message), i};
        }
        paths.push_back(saves[i].path);
    }
    return place_staged(files, messages, paths);
}

SaveTogetherResult place_staged_files_together(const FileMessages& messages, std::span<const std::string> paths)
{
    FileSystem& files = current_file_system();
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (files.is_write_protected(paths[i])) {
            for (const std::string& path : paths) files.remove(staged_path(path));
            return {std::string(messages.cannot_create), i};
        }
    }
    return place_staged(files, messages, paths);
}
