#pragma once
// The platform's file services, as whole-file loading and saving use them.
// The programs run on PosixFileSystem. This is also the test seam for the
// platform's file services: a test puts another FileSystem in place with a
// ScopedFileSystem for its duration, to make an open, a read or a write fail
// the way a full disk, a vanishing file or a broken device would.
#include <cstddef>
#include <cstdint>
#include <string>

class FileSystem {
public:
    // A handle is 0 or more; a failed open gives -1.
    struct Opened {
        int handle = -1;
        bool no_such_entry = false;  // the open failed because nothing of that name exists
    };

    virtual ~FileSystem() = default;

    virtual Opened open_for_reading(const std::string& path) = 0;
    // The size of an open regular file; -1 when the handle is something else
    // (a folder, a device) or the query fails.
    virtual std::int64_t regular_file_size(int handle) = 0;
    // One read request: the count read, 0 at the end of the file, -1 on an error.
    virtual std::ptrdiff_t read(int handle, std::uint8_t* into, std::size_t length) = 0;

    // Creates the file, or truncates it when it exists.
    virtual int create_for_writing(const std::string& path) = 0;
    // One write request: the count written (possibly fewer than asked), -1 on an error.
    virtual std::ptrdiff_t write(int handle, const std::uint8_t* from, std::size_t length) = 0;
    // Brings what was written to the disk itself.
    virtual bool flush_to_disk(int handle) = 0;
    virtual bool close(int handle) = 0;
    // Puts from in place of to, replacing to whole.
    virtual bool rename(const std::string& from, const std::string& to) = 0;
    virtual bool remove(const std::string& path) = 0;

    virtual bool is_folder(const std::string& path) = 0;
    // True when a file exists at path that this user may not write.
    virtual bool is_write_protected(const std::string& path) = 0;
};

class PosixFileSystem : public FileSystem {
public:
    Opened open_for_reading(const std::string& path) override;
    std::int64_t regular_file_size(int handle) override;
    std::ptrdiff_t read(int handle, std::uint8_t* into, std::size_t length) override;
    int create_for_writing(const std::string& path) override;
    std::ptrdiff_t write(int handle, const std::uint8_t* from, std::size_t length) override;
    bool flush_to_disk(int handle) override;
    bool close(int handle) override;
    bool rename(const std::string& from, const std::string& to) override;
    bool remove(const std::string& path) override;
    bool is_folder(const std::string& path) override;
    bool is_write_protected(const std::string& path) override;
};

// The file system that loading and saving use now: the POSIX one unless a
// ScopedFileSystem has put another in place.
FileSystem& current_file_system();

class ScopedFileSystem {
public:
    explicit ScopedFileSystem(FileSystem& replacement);
    ~ScopedFileSystem();
    ScopedFileSystem(const ScopedFileSystem&) = delete;
    ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

private:
    FileSystem* previous_;
};
