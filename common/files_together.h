#pragma once
// Outputs that belong together (a stream and the table it indexes) are
// replaced together: all are written beside their places first, then put in
// place; when any step fails, every earlier file stays as it was. Goes
// through current_file_system() like save_whole_file.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "file_messages.h"

// A new file waits as path followed by this suffix until all are written;
// an earlier file waits as path followed by the backup suffix until all new
// ones are in place.
inline constexpr std::string_view staged_save_suffix = ".new";
inline constexpr std::string_view backup_save_suffix = ".old";

struct FileToSave {
    std::string path;
    const std::uint8_t* data = nullptr;
    std::size_t length = 0;
};

struct SaveTogetherResult {
    std::string message;  // empty on success, else the save's message
    std::size_t failed = std::numeric_limits<std::size_t>::max();  // the file that failed
};

SaveTogetherResult save_whole_files_together(const FileMessages& messages, std::span<const FileToSave> files);

// Where a file waits to be put in place (written by a caller in pieces).
std::string staged_path(const std::string& path);

// Puts files already written whole at their staged paths in place together,
// as save_whole_files_together does; when any step fails, every earlier file
// stays as it was and no staged file is left.
SaveTogetherResult place_staged_files_together(const FileMessages& messages, std::span<const std::string> paths);
