#include "faulty_file_system.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>
#include <utility>

FaultyFileSystem::FaultyFileSystem(std::string name, FileFault fault, std::size_t bytes)
    : name_(std::move(name)), fault_(fault), bytes_(bytes)
{
}

bool FaultyFileSystem::aimed_at(const std::string& path) const
{
    const std::size_t slash = path.find_last_of('/');
    const std::string file_name = slash == std::string::npos ? path : path.substr(slash + 1);
    return file_name.starts_with(name_);
}

bool FaultyFileSystem::strikes_now(const OpenFile& file, FileFault fault)
{
    if (!file.aimed_at || fault_ != fault) return false;
    ++strikes_;
    return true;
}

FileSystem::Opened FaultyFileSystem::open_for_reading(const std::string& path)
{
    if (fault_ == FileFault::vanishes_before_open && aimed_at(path)) {
        ++strikes_;
        ::unlink(path.c_str());
    }
    const Opened opened = PosixFileSystem::open_for_reading(path);
    if (opened.handle >= 0) open_files_[opened.handle] = {path, aimed_at(path)};
    return opened;
}

std::int64_t FaultyFileSystem::regular_file_size(int handle)
{
    const std::int64_t size = PosixFileSystem::regular_file_size(handle);
    OpenFile& file = open_files_[handle];
    if (strikes_now(file, FileFault::vanishes_after_size)) {
        ::unlink(file.path.c_str());
        file.gone = true;
    }
    if (strikes_now(file, FileFault::shrinks_after_size)) {
        if (::truncate(file.path.c_str(), static_cast<off_t>(bytes_)) != 0) return -1;
    }
    return size;
}

std::ptrdiff_t FaultyFileSystem::read(int handle, std::uint8_t* into, std::size_t length)
{
    if (open_files_[handle].gone) {
        errno = ESTALE;
        return -1;
    }
    return PosixFileSystem::read(handle, into, length);
}

int FaultyFileSystem::create_for_writing(const std::string& path)
{
    if (fault_ == FileFault::creation_fails && aimed_at(path)) {
        ++strikes_;
        errno = EACCES;
        return -1;
    }
    const int handle = PosixFileSystem::create_for_writing(path);
    if (handle >= 0) open_files_[handle] = {path, aimed_at(path), true};
    return handle;
}

std::ptrdiff_t FaultyFileSystem::write(int handle, const std::uint8_t* from, std::size_t length)
{
    OpenFile& file = open_files_[handle];
    const bool limited = file.aimed_at && (fault_ == FileFault::write_fails_after ||
                                           fault_ == FileFault::write_stops_after);
    if (limited && file.written + length > bytes_) {
        const std::size_t room = bytes_ - std::min(bytes_, file.written);
        if (room == 0) {
            ++strikes_;
            if (fault_ == FileFault::write_stops_after) return 0;
            errno = EIO;
            return -1;
        }
        length = room;
    }
    if (file.aimed_at && fault_ == FileFault::writes_in_pieces && length > bytes_) {
        ++strikes_;
        length = bytes_;
    }
    const std::ptrdiff_t put = PosixFileSystem::write(handle, from, length);
    if (put > 0) file.written += static_cast<std::size_t>(put);
    return put;
}

bool FaultyFileSystem::flush_to_disk(int handle)
{
    if (strikes_now(open_files_[handle], FileFault::flush_fails)) {
        errno = EIO;
        return false;
    }
    return PosixFileSystem::flush_to_disk(handle);
}

// A failed close still lets the handle go, as the platform's close does.
bool FaultyFileSystem::close(int handle)
{
    const OpenFile file = open_files_[handle];
    open_files_.erase(handle);
    const bool closed = PosixFileSystem::close(handle);
    if (file.writing && strikes_now(file, FileFault::close_fails)) {
        errno = EIO;
        return false;
    }
    return closed;
}

bool FaultyFileSystem::rename(const std::string& from, const std::string& to)
{
    if (fault_ == FileFault::rename_fails && aimed_at(to)) {
        ++strikes_;
        errno = EXDEV;
        return false;
    }
    return PosixFileSystem::rename(from, to);
}

bool FaultyFileSystem::is_write_protected(const std::string& path)
{
    if (fault_ == FileFault::write_protected && aimed_at(path)) {
        ++strikes_;
        return true;
    }
    return PosixFileSystem::is_write_protected(path);
}
