#include "file_failure_recorder.h"

#include <cerrno>
#include <sys/stat.h>

#include "command_messages.h"
#include "files_together.h"
#include "whole_file.h"

namespace {
bool strip_suffix(std::string& path, std::string_view suffix)
{
    if (path.size() <= suffix.size() || path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    path.resize(path.size() - suffix.size());
    return true;
}
}  // namespace

std::string user_file_name(std::string path)
{
    strip_suffix(path, partial_save_suffix);
    strip_suffix(path, staged_save_suffix);
    return path;
}

FileFailureRecorder::FileFailureRecorder(FileSystem& real) : real_(real) {}

void FileFailureRecorder::note(const std::string& path, std::string reason)
{
    last_ = FileFailure{user_file_name(path), std::move(reason)};
}

void FileFailureRecorder::note_errno(const std::string& path, int error_number)
{
    note(path, system_reason(error_number));
}

std::string FileFailureRecorder::path_of(int handle) const
{
    const auto found = open_.find(handle);
    return found == open_.end() ? std::string() : found->second.path;
}

FileSystem::Opened FileFailureRecorder::open_for_reading(const std::string& path)
{
    errno = 0;
    const Opened opened = real_.open_for_reading(path);
    if (opened.handle < 0) {
        note_errno(path, errno);
    } else {
        // A failure before (an optional file that is missing) is over.
        last_.reset();
        open_[opened.handle] = OpenFile{path};
    }
    return opened;
}

std::int64_t FileFailureRecorder::regular_file_size(int handle)
{
    const std::int64_t size = real_.regular_file_size(handle);
    if (size >= 0) {
        open_[handle].size = size;
        return size;
    }
    struct stat info {};
    const bool known = ::fstat(handle, &info) == 0;
    note(path_of(handle), !known                     ? system_reason(errno)
                          : S_ISDIR(info.st_mode)    ? system_reason(EISDIR)
                          : S_ISFIFO(info.st_mode)   ? "is a pipe, not a file"
                                                     : "is not a regular file");
    return size;
}

std::ptrdiff_t FileFailureRecorder::read(int handle, std::uint8_t* into, std::size_t length)
{
    errno = 0;
    const std::ptrdiff_t got = real_.read(handle, into, length);
    OpenFile& file = open_[handle];
    if (got < 0) note_errno(file.path, errno);
    else if (got == 0 && length > 0 && file.read < file.size)
        note(file.path, "the file became shorter while it was read");
    else file.read += got;
    return got;
}

int FileFailureRecorder::create_for_writing(const std::string& path)
{
    errno = 0;
    const int handle = real_.create_for_writing(path);
    if (handle < 0) {
        note_errno(path, errno);
    } else {
        last_.reset();
        open_[handle] = OpenFile{path};
    }
    return handle;
}

std::ptrdiff_t FileFailureRecorder::write(int handle, const std::uint8_t* from, std::size_t length)
{
    errno = 0;
    const std::ptrdiff_t put = real_.write(handle, from, length);
    if (put < 0) note_errno(path_of(handle), errno);
    else if (put == 0 && length > 0) note(path_of(handle), system_reason(ENOSPC));
    return put;
}

bool FileFailureRecorder::flush_to_disk(int handle)
{
    errno = 0;
    const bool flushed = real_.flush_to_disk(handle);
    if (!flushed) note_errno(path_of(handle), errno);
    return flushed;
}

bool FileFailureRecorder::close(int handle)
{
    errno = 0;
    const bool closed = real_.close(handle);
    if (!closed) note_errno(path_of(handle), errno);
    open_.erase(handle);
    return closed;
}

bool FileFailureRecorder::rename(const std::string& from, const std::string& to)
{
    errno = 0;
    const bool renamed = real_.rename(from, to);
    if (!renamed) note_errno(to, errno);
    return renamed;
}

// Removing a temporary after a failure is no failure of its own.
bool FileFailureRecorder::remove(const std::string& path) { return real_.remove(path); }

bool FileFailureRecorder::is_folder(const std::string& path) { return real_.is_folder(path); }

bool FileFailureRecorder::is_write_protected(const std::string& path)
{
    const bool locked = real_.is_write_protected(path);
    if (locked) note(path, "the file is write-protected");
    return locked;
}

std::string japanese_part(std::string_view message, std::string_view path)
{
    std::string japanese;
    std::size_t start = 0;
    while (start <= message.size()) {
        std::size_t end = message.find(" : ", start);
        if (end == std::string_view::npos) end = message.size();
        std::string_view part = message.substr(start, end - start);
        if (!path.empty() && part.substr(0, path.size()) == path) part.remove_prefix(path.size());
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        bool has_wide = false;
        for (const char c : part) has_wide = has_wide || static_cast<unsigned char>(c) >= 0x80;
        if (has_wide) {
            if (!japanese.empty()) japanese += " ";
            japanese += part;
        }
        start = end + 3;
    }
    return japanese;
}

FileProblem file_problem(const std::optional<FileFailure>& failure, const FileMessages& messages,
                         std::string_view message, std::string_view fallback_file)
{
    FileProblem problem{failure ? failure->path : std::string(fallback_file), {}};
    const std::string japanese = japanese_part(message, problem.file);
    std::string what;
    if (failure) what = failure->reason;
    else if (message == messages.no_memory) what = "not enough memory";
    else if (message == messages.read_error) what = "read error";
    else if (message == messages.cannot_open) what = "cannot be opened";
    else if (message == messages.cannot_create) what = "cannot be written";
    else if (message.find("file too large") != std::string_view::npos) what = "too large (2 GiB or more)";
    else what = "cannot be read";
    problem.what = with_dialog_text(what, japanese);
    return problem;
}
