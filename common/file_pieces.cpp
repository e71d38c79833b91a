/*
 * Reads and writes long files piece by piece through the current file system. The reader settles
 * any opening fault in its constructor, and a failed read later stops further reading. The writer
 * gathers bytes in a buffer, sends it off whenever it is full, and keeps the file only if finish()
 * succeeds; otherwise the file is removed. Both ask for the current file system at each use, so
 * the same one must be in place from construction to destruction, since handles belong to it.
 */
#include "file_pieces.h"

#include <algorithm>
#include <utility>

#include "file_system.h"

namespace {

constexpr std::size_t write_piece = 1 << 16;

// Only a missing file is "not found"; a missing folder on the way to it is an
// open failure like any other.
bool folder_exists(FileSystem& files, const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    // The slash is kept so that a file in the root asks about "/" and not an empty name:
    // "out/a.bin" asks about "out/", "a.bin" about ".".
    return files.is_folder(slash == std::string::npos ? "." : path.substr(0, slash + 1));
}

}  // namespace

PieceReader::PieceReader(const std::string& path, std::int64_t size_limit)
{
    FileSystem& files = current_file_system();
    const FileSystem::Opened opened = files.open_for_reading(path);
    if (opened.handle < 0) {
        fault_ = opened.no_such_entry && folder_exists(files, path) ? FileError::not_found : FileError::cannot_open;
        return;
    }
    handle_ = opened.handle;
    size_ = files.regular_file_size(handle_);
    // The handle stays open after either fault here, and the destructor closes it. A file of
    // exactly size_limit bytes is accepted.
    if (size_ < 0) fault_ = FileError::cannot_open;
    else if (size_ > size_limit) fault_ = FileError::too_large;
}

PieceReader::~PieceReader()
{
    if (handle_ >= 0) current_file_system().close(handle_);
}

std::size_t PieceReader::read(std::uint8_t* into, std::size_t length)
{
    if (fault_ != FileError::none) return 0;
    FileSystem& files = current_file_system();
    std::size_t done = 0;
    while (done < length) {
        const std::ptrdiff_t got = files.read(handle_, into + done, length - done);
        // Bytes read before the error still count in the result, so a short count means either end
        // of file or failure; fault() tells which.
        if (got < 0) fault_ = FileError::read_error;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

PieceWriter::PieceWriter(std::string path) : path_(std::move(path))
{
    handle_ = current_file_system().create_for_writing(path_);
    failed_ = handle_ < 0;
    buffer_.reserve(write_piece);
}

PieceWriter::~PieceWriter()
{
    if (finished_) return;
    FileSystem& files = current_file_system();
    if (handle_ >= 0) files.close(handle_);
    // A handle below 0 means creation failed or finish() has already cleaned up, so whatever is at
    // the path is left alone.
    if (handle_ >= 0) files.remove(path_);
}

void PieceWriter::write_buffer()
{
    FileSystem& files = current_file_system();
    std::size_t done = 0;
    while (!failed_ && done < buffer_.size()) {
        const std::ptrdiff_t put = files.write(handle_, buffer_.data() + done, buffer_.size() - done);
        // A count of 0 is taken as failure too, as retrying without progress could loop forever.
        if (put <= 0) failed_ = true;
        else done += static_cast<std::size_t>(put);
    }
    buffer_.clear();
}

void PieceWriter::write(std::span<const std::uint8_t> bytes)
{
    if (failed_) return;
    while (!bytes.empty()) {
        const std::size_t room = write_piece - buffer_.size();
        const std::size_t taken = std::min(room, bytes.size());
        buffer_.insert(buffer_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(taken));
        bytes = bytes.subspan(taken);
        // From an empty buffer, 100000 bytes send one piece of 65536 and leave 34464 waiting for
        // the next write or finish().
        if (buffer_.size() == write_piece) write_buffer();
    }
}

bool PieceWriter::finish()
{
    if (failed_) return false;
    write_buffer();
    FileSystem& files = current_file_system();
    // The flush is skipped after a failed write, but the close below runs either way so the handle
    // is not leaked.
    const bool written = !failed_ && files.flush_to_disk(handle_);
    const bool closed = files.close(handle_);
    handle_ = -1;
    if (!written || !closed) {
        files.remove(path_);
        failed_ = true;
        return false;
    }
    finished_ = true;
    return true;
}
