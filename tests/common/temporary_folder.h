#pragma once
// The one temporary folder the tests of every part work in: fresh and empty
// when made, removed with everything in it when the object goes (write
// permissions given back first, so that a test that took them away still
// leaves nothing behind). Each object gets a folder of its own, so tests
// that ctest runs side by side never meet.
#include <filesystem>
#include <string>
#include <string_view>

class TemporaryFolder {
public:
    enum class Enter { no, yes };  // yes: the working folder while the object lives
    explicit TemporaryFolder(Enter enter = Enter::no);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path of name inside the folder, as text.
    std::string file(std::string_view name) const { return (path_ / name).string(); }

private:
    std::filesystem::path previous_;  // empty unless the folder was entered
    std::filesystem::path path_;
};
