/*
 * Names the files a preview writes and clears an earlier run's pictures out of its folder. The
 * picture names made here and the pattern recognised for removal must stay in step, or old
 * pictures would be left among the new ones.
 */
#include "preview_output_folder.h"

#include <cstdio>
#include <filesystem>

#include "command_messages.h"

namespace fs = std::filesystem;

namespace {
// At least one digit is needed: "frame-.png" is 10 characters long and does not match. In
// frame-00012.png the digits checked are at indexes 6 to 10.
bool is_preview_picture(const fs::path& path)
{
    const std::string name = path.filename().string();
    if (name.size() <= 10 || name.rfind("frame-", 0) != 0 || path.extension() != ".png") return false;
    for (std::size_t k = 6; k + 4 < name.size(); ++k)
        if (name[k] < '0' || name[k] > '9') return false;
    return true;
}
}  // namespace

std::string prepare_preview_folder(const std::string& folder)
{
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return "cannot create the folder: " + system_reason(error.value());
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (!is_preview_picture(entry.path())) continue;
        fs::remove(entry.path(), error);
        if (error) return "cannot remove " + entry.path().filename().string() + " of an earlier run: " +
                          system_reason(error.value());
    }
    // A folder that cannot be opened gives a loop with no entries, so its error is seen only here.
    if (error) return "cannot read the folder: " + system_reason(error.value());
    return {};
}

std::string preview_picture_path(const std::string& folder, int index)
{
    char name[32];
    // Five digits are a minimum: picture 100000 gets six, which is_preview_picture still accepts.
    std::snprintf(name, sizeof name, "frame-%05d.png", index);
    return (fs::path(folder) / name).string();
}

std::string preview_video_name(const std::string& rom_path)
{
    // Only the last extension goes: game.v2.rom gives game.v2.mp4.
    std::string stem = fs::path(rom_path).stem().string();
    return (stem.empty() ? std::string("preview") : stem) + ".mp4";
}
