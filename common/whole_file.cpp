#include "whole_file.h"

#include <cstring>
#include <limits>

#include "file_pieces.h"
#include "file_system.h"

namespace {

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
    LoadedFile result;
    PieceReader file(path, std::int64_t{std::numeric_limits<std::int32_t>::max()} - slack);
    if (file.fault() != FileError::none) return failed(messages, file.fault(), path);
    const std::int64_t size = file.size();
    result.length = static_cast<std::int32_t>(size);
    const std::size_t total = static_cast<std::size_t>(size) + static_cast<std::size_t>(slack);
    if (total == 0 || (result.block = pool.pool_allocate(total)) == nullptr) {
        LoadedFile none = failed(messages, FileError::no_memory, path);
        none.length = result.length;
        return none;
    }
    const std::size_t got = file.read(result.block, static_cast<std::size_t>(size));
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
