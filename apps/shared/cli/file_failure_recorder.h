#pragma once
// The whole-file messages say what failed but not which file or why. On the
// command line this file system stands between loading and saving and the
// real one, and remembers the last operation that failed: the file (the one
// the user named, not a temporary beside it) and the system's reason.
// Put it in place with a ScopedFileSystem for the command's duration; the
// handles must be the POSIX ones of the file system it wraps.
#include <map>
#include <optional>
#include <string>

#include "fault.h"
#include "file_messages.h"
#include "file_system.h"

struct FileFailure {
    std::string path;
    std::string reason;  // in English, e.g. "permission denied"
};

class FileFailureRecorder final : public FileSystem {
public:
    explicit FileFailureRecorder(FileSystem& real);

    const std::optional<FileFailure>& last_failure() const { return last_; }
    void forget() { last_.reset(); }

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

private:
    struct OpenFile {
        std::string path;
        std::int64_t size = -1;
        std::int64_t read = 0;
    };
    void note(const std::string& path, std::string reason);
    void note_errno(const std::string& path, int error_number);
    std::string path_of(int handle) const;

    FileSystem& real_;
    std::map<int, OpenFile> open_;
    std::optional<FileFailure> last_;
};

// The file a user knows: a temporary save name ("X.partial", "X.new") is
// reported as X.
std::string user_file_name(std::string path);

// The "FILE: what is wrong" of a fault on the command line. A file that
// could not be read or written is named with the recorded failure's reason
// when there is one, else with the kind of failure; a file whose contents
// are at fault, with what the fault says. The dialog's words follow in
// parentheses.
struct FileProblem {
    std::string file;
    std::string what;
};
FileProblem file_problem(const std::optional<FileFailure>& failure, const Fault& fault);
