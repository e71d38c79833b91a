#include "whole_file.h"

#include <cstring>
#include <limits>

#include "file_system.h"

namespace {

// Reads until length bytes are in or the file ends; returns the count read.
std::size_t read_fully(FileSystem& files, int handle, std::uint8_t* into, std::size_t length)
{
    std::size_t done = 0;
    while (done < length) {
        const std::ptrdiff_t got = files.read(handle, into + done, length - done);
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

bool write_fully(FileSystem& files, int handle, const std::uint8_t* from, std::size_t length)
{
    std::size_t done = 0;
    while (done < length) {
        const std::ptrdiff_t put = files.write(handle, from + done, length - done);
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// Only a missing file is "not found"; a missing folder on the way to it is an
// open failure like any other.
bool folder_exists(FileSystem& files, const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return files.is_folder(slash == std::string::npos ? "." : path.substr(0, slash + 1));
}

LoadedFile failed(const FileMessages& messages, FileError fault, const std::string& path)
{
    LoadedFile result;
    result.fault = fault;
    result.message = file_fault(messages, fault, path).message;
    return result;
}

}  // namespace

LoadedFile load_whole_file(BlockPool& pool, const FileMessages& messages,
                           const std::string& path, std::int32_t slack)
{
    FileSystem& files = current_file_system();
    LoadedFile result;
    const FileSystem::Opened opened = files.open_for_reading(path);
    if (opened.handle < 0) {
        return failed(messages, opened.no_such_entry && folder_exists(files, path) ? FileError::not_found
                                                                                   : FileError::cannot_open,
                      path);
    }
    const int handle = opened.handle;
    const std::int64_t size = files.regular_file_size(handle);
    if (size < 0) {
        files.close(handle);
        return failed(messages, FileError::cannot_open, path);
    }
    if (size + std::int64_t{slack} > std::int64_t{std::numeric_limits<std::int32_t>::max()}) {
        files.close(handle);
        return failed(messages, FileError::too_large, path);
    }
    result.length = static_cast<std::int32_t>(size);
    const std::size_t total = static_cast<std::size_t>(size) + static_cast<std::size_t>(slack);
    if (total == 0 || (result.block = pool.pool_allocate(total)) == nullptr) {
        files.close(handle);
        LoadedFile none = failed(messages, FileError::no_memory, path);
        none.length = result.length;
        return none;
    }
    const std::size_t got = read_fully(files, handle, result.block, static_cast<std::size_t>(size));
    files.close(handle);
    if (got != static_cast<std::size_t>(size)) {
        result.fault = FileError::read_error;
        result.message = messages.read_error;
    }
    std::memset(result.block + size, 0, static_cast<std::size_t>(slack));
    return result;
}

std::string save_whole_file(const FileMessages& messages, const std::string& path,
                            const std::uint8_t* buffer, std::size_t length)
{
    FileSystem& files = current_file_system();
    // The new file is put in place by a rename, which would pass over a
    // write protection that an open for writing respects.
    if (files.is_write_protected(path)) return std::string(messages.cannot_create);
    const std::string temporary = path + std::string(partial_save_suffix);
    const int handle = files.create_for_writing(temporary);
    if (handle < 0) return std::string(messages.cannot_create);
    const bool written = write_fully(files, handle, buffer, length) && files.flush_to_disk(handle);
    const bool closed = files.close(handle);
    if (!written || !closed || !files.rename(temporary, path)) {
        files.remove(temporary);
        return std::string(messages.cannot_create);
    }
    return {};
}
