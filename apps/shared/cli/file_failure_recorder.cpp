/*
 * Passes file operations on to a real file system and remembers the last failure with its path and
 * reason, so that a message can say more than a bare error code. Opening or creating a file
 * records its path under the handle, which later calls use to name the file, and closing it
 * forgets the handle. A successful open or create clears the remembered failure. At the end
 * file_problem() joins that failure with the fault the caller found.
 */
#include "file_failure_recorder.h"

#include <cerrno>
#include <sys/stat.h>

#include "command_messages.h"
#include "files_together.h"
#include "whole_file.h"

namespace {
bool strip_suffix(std::string& path, std::string_view suffix)
{
    // A name that is nothing but the suffix is kept, so the result is never empty.
    if (path.size() <= suffix.size() || path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    path.resize(path.size() - suffix.size());
    return true;
}
}  // namespace

std::string user_file_name(std::string path)
{
    // The order counts: a name ending in the staged suffix and then the partial one loses both,
    // while the reverse order loses only the staged one.
    strip_suffix(path, partial_save_suffix);
    strip_suffix(path, staged_save_suffix);
    return path;
}

FileFailureRecorder::FileFailureRecorder(FileSystem& real) : real_(real) {}

void FileFailureRecorder::note(const std::string& path, std::string reason)
{
    // A later failure replaces an earlier one, under the name the user knows rather than that of a
    // temporary.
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
    // Cleared so that a value left by an earlier call is not taken for this one's reason.
    errno = 0;
    const Opened opened = real_.open_for_reading(path);
    if (opened.handle < 0) {
        note_errno(path, errno);
    } else {
        // A failure before (an optional file that is missing) is over.
        last_.reset();
        // A fresh record, since the system hands out closed handle numbers again and the old
        // file's counts must not carry over.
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
    // The size alone does not say why it was refused, so the handle is asked again for its kind: a
    // folder, a pipe or something else that is no regular file.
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
    // Bytes read are added up against the size noted earlier. Of 1000 bytes, an end after 600
    // means the file shrank; an end after 1000 is the normal one.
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
    // A write that takes nothing yet reports no error is put down to a full disk.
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
    // Noted before the entry is erased, as path_of() needs it. The entry goes even when closing
    // fails.
    if (!closed) note_errno(path_of(handle), errno);
    open_.erase(handle);
    return closed;
}

bool FileFailureRecorder::rename(const std::string& from, const std::string& to)
{
    errno = 0;
    const bool renamed = real_.rename(from, to);
    // The target is named, not the file being moved.
    if (!renamed) note_errno(to, errno);
    return renamed;
}

// Removing a temporary after a failure is no failure of its own.
bool FileFailureRecorder::remove(const std::string& path) { return real_.remove(path); }

bool FileFailureRecorder::is_folder(const std::string& path) { return real_.is_folder(path); }

bool FileFailureRecorder::is_write_protected(const std::string& path)
{
    const bool locked = real_.is_write_protected(path);
    // This check leaves no errno to explain it, so it brings its own words.
    if (locked) note(path, "the file is write-protected");
    return locked;
}

namespace {

std::string file_error_text(FileError error)
{
    switch (error) {
    case FileError::none: break;
    case FileError::not_found: return "does not exist";
    case FileError::cannot_open: return "cannot be opened";
    case FileError::too_large: return "too large (2 GiB or more)";
    case FileError::no_memory: return "not enough memory";
    case FileError::read_error: return "read error";
    case FileError::cannot_create: return "cannot be written";
    }
    return "cannot be read";
}

}  // namespace

// Chooses the most telling source. A fault without a file error speaks for itself, even if a
// failure was recorded; for a file error the recorded reason, such as "permission denied", goes
// before the general text for its code. The Japanese text is added in all three cases.
FileProblem file_problem(const std::optional<FileFailure>& failure, const Fault& fault)
{
    if (fault.file_error == FileError::none) return {fault.file, with_dialog_text(fault.english, fault.japanese)};
    if (failure) return {failure->path, with_dialog_text(failure->reason, fault.japanese)};
    return {fault.file, with_dialog_text(file_error_text(fault.file_error), fault.japanese)};
}
