#pragma once
// Files too long to hold whole, read and written a piece at a time through
// current_file_system(): an input opened with the faults a whole-file load
// reports, and an output written beside its place, to be put in place by a
// rename once it is complete (files_together.h), so that a failure leaves
// any earlier file whole.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "file_messages.h"

class PieceReader {
public:
    // Opens path for reading; a file longer than size_limit is refused as
    // too large.
    PieceReader(const std::string& path, std::int64_t size_limit);
    ~PieceReader();
    PieceReader(const PieceReader&) = delete;
    PieceReader& operator=(const PieceReader&) = delete;

    FileError fault() const { return fault_; }  // none once open; read_error after a failed read
    std::int64_t size() const { return size_; }
    // Reads until length bytes are in or the file ends; the count read.
    std::size_t read(std::uint8_t* into, std::size_t length);

private:
    int handle_ = -1;
    std::int64_t size_ = 0;
    FileError fault_ = FileError::none;
};

class PieceWriter {
public:
    // Creates (or truncates) path; failed() tells whether that worked.
    explicit PieceWriter(std::string path);
    ~PieceWriter();  // removes the file unless finish() succeeded
    PieceWriter(const PieceWriter&) = delete;
    PieceWriter& operator=(const PieceWriter&) = delete;

    bool failed() const { return failed_; }
    void write(std::span<const std::uint8_t> bytes);
    // Writes what is buffered, brings it to the disk and closes the file;
    // false when anything since the creation failed.
    bool finish();

private:
    void write_buffer();

    std::string path_;
    int handle_ = -1;
    bool failed_ = false;
    bool finished_ = false;
    std::vector<std::uint8_t> buffer_;
};
