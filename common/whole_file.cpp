#include "whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads until length bytes are in or the file ends; returns the count read.
std::size_t read_fully(int fd, std::uint8_t* into, std::size_t length)
{
    std::size_t done = 0;
    while (done < length) {
        ssize_t got = ::read(fd, into + done, length - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

bool write_fully(int fd, const std::uint8_t* from, std::size_t length)
{
    std::size_t done = 0;
    while (done < length) {
        ssize_t put = ::write(fd, from + done, length - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// Only a missing file is "not found"; a missing folder on the way to it is an
// open failure like any other.
bool folder_exists(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

LoadedFile load_whole_file(BlockPool& pool, const FileMessages& messages,
                           const std::string& path, std::int32_t slack)
{
    LoadedFile result;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.message = errno == ENOENT && folder_exists(path) ? messages.not_found(path)
                                                                : std::string(messages.cannot_open);
        return result;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        result.message = messages.cannot_open;
        return result;
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size + static_cast<std::uint64_t>(slack) >
        static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
        ::close(fd);
        result.message = file_too_large_message(path);
        return result;
    }
    result.length = static_cast<std::int32_t>(size);
    const std::size_t total = static_cast<std::size_t>(size) + static_cast<std::size_t>(slack);
    if (total == 0 || (result.block = pool.pool_allocate(total)) == nullptr) {
        ::close(fd);
        result.message = messages.no_memory;
        return result;
    }
    const std::size_t got = read_fully(fd, result.block, static_cast<std::size_t>(size));
    ::close(fd);
    if (got != size) result.message = messages.read_error;
    std::memset(result.block + size, 0, static_cast<std::size_t>(slack));
    return result;
}

std::string save_whole_file(const FileMessages& messages, const std::string& path,
                            const std::uint8_t* buffer, std::size_t length)
{
    const std::string temporary = path + ".partial";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return std::string(messages.cannot_create);
    const bool written = write_fully(fd, buffer, length) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return std::string(messages.cannot_create);
    }
    return {};
}
