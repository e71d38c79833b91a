#pragma once
// A file system for the tests that passes everything to the real one, except
// one fault aimed at one file name. Put it in place with a ScopedFileSystem.
//
// A fault strikes a file whose name (the last part of its path) begins with
// the chosen name, so a fault aimed at "reelcart.rom" also strikes a
// temporary file written for it, such as "reelcart.rom.partial".
#include <map>
#include <string>

#include "file_system.h"

enum class FileFault {
    creation_fails,        // the file cannot be created
    write_fails_after,     // writes take the first bytes, then report an error
    write_stops_after,     // writes take the first bytes, then nothing more (a full disk)
    writes_in_pieces,      // every write request takes at most bytes; nothing fails
    flush_fails,           // bringing the written bytes to the disk fails
    close_fails,           // closing after writing fails
    rename_fails,          // the finished file cannot be put in place
    write_protected,       // the file exists and may not be written
    vanishes_before_open,  // removed just before it is opened for reading
    vanishes_after_size,   // removed right after its size query; reading it then fails
    shrinks_after_size,    // cut to bytes right after its size query
};

class FaultyFileSystem : public PosixFileSystem {
public:
    FaultyFileSystem(std::string name, FileFault fault, std::size_t bytes = 0);

    // How often the fault struck: a test checks it to know that it tested
    // the fault and not some other failure.
    int strikes() const { return strikes_; }

    Opened open_for_reading(const std::string& path) override;
    std::int64_t regular_file_size(int handle) override;
    std::ptrdiff_t read(int handle, std::uint8_t* into, std::size_t length) override;
    int create_for_writing(const std::string& path) override;
    std::ptrdiff_t write(int handle, const std::uint8_t* from, std::size_t length) override;
    bool flush_to_disk(int handle) override;
    bool close(int handle) override;
    bool rename(const std::string& from, const std::string& to) override;
    bool is_write_protected(const std::string& path) override;

private:
    struct OpenFile {
        std::string path;
        bool aimed_at = false;  // the fault is aimed at this file
        bool writing = false;
        std::size_t written = 0;
        bool gone = false;      // removed while open: reads fail
    };
    bool aimed_at(const std::string& path) const;
    bool strikes_now(const OpenFile& file, FileFault fault);

    std::string name_;
    FileFault fault_;
    std::size_t bytes_;
    int strikes_ = 0;
    std::map<int, OpenFile> open_files_;
};
