#include "file_system.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileSystem::Opened PosixFileSystem::open_for_reading(const std::string& path)
{
    // Without O_NONBLOCK a named pipe would wait for a writer for ever; with
    // it the open returns and the size query refuses the pipe.
    const int handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    return {handle, handle < 0 && errno == ENOENT};
}

std::int64_t PosixFileSystem::regular_file_size(int handle)
{
    struct stat info {};
    if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return static_cast<std::int64_t>(info.st_size);
}

// An interrupted call is tried again: it is no error of the file.
std::ptrdiff_t PosixFileSystem::read(int handle, std::uint8_t* into, std::size_t length)
{
    for (;;) {
        const ssize_t got = ::read(handle, into, length);
        if (got >= 0 || errno != EINTR) return got;
    }
}

int PosixFileSystem::create_for_writing(const std::string& path)
{
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

std::ptrdiff_t PosixFileSystem::write(int handle, const std::uint8_t* from, std::size_t length)
{
    for (;;) {
        const ssize_t put = ::write(handle, from, length);
        if (put >= 0 || errno != EINTR) return put;
    }
}

bool PosixFileSystem::flush_to_disk(int handle) { return ::fsync(handle) == 0; }

bool PosixFileSystem::close(int handle) { return ::close(handle) == 0; }

bool PosixFileSystem::rename(const std::string& from, const std::string& to)
{
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool PosixFileSystem::remove(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool PosixFileSystem::is_folder(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool PosixFileSystem::is_write_protected(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && ::access(path.c_str(), W_OK) != 0;
}

namespace {
PosixFileSystem posix_file_system;
FileSystem* current = &posix_file_system;
}  // namespace

FileSystem& current_file_system() { return *current; }

ScopedFileSystem::ScopedFileSystem(FileSystem& replacement) : previous_(current) { current = &replacement; }

ScopedFileSystem::~ScopedFileSystem() { current = previous_; }
