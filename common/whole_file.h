#pragma once
// Whole-file reading and writing. Every input is read in one request into a
// pool block followed by zeroed slack bytes, so that scans may run past the
// end; every output is written in one request. Both return a message text,
// empty on success, that the command shows unchanged. Both reach the
// platform through current_file_system().
#include <cstdint>
#include <string>
#include <string_view>

#include "block_pool.h"
#include "file_messages.h"

struct LoadedFile {
    std::string message;            // empty on success
    FileError fault = FileError::none;
    std::uint8_t* block = nullptr;  // length + slack bytes, slack zeroed
    std::int32_t length = 0;
};

LoadedFile load_whole_file(BlockPool& pool, const FileMessages& messages,
                           const std::string& path, std::int32_t slack);

// The temporary file a save writes first: path followed by this suffix.
inline constexpr std::string_view partial_save_suffix = ".partial";

// The failed load in parts (for the command lines).
inline Fault load_fault(const FileMessages& messages, const LoadedFile& file, const std::string& path)
{
    return file_fault(messages, file.fault, path);
}

// Writes a temporary file beside path and renames it over path, so that a
// failed save leaves any earlier file whole.
std::string save_whole_file(const FileMessages& messages, const std::string& path,
                            const std::uint8_t* buffer, std::size_t length);
