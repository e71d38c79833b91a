#include "unprivileged_child.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t nobody = 65534;
constexpr gid_t nogroup = 65534;

// "" when the process now runs without root rights.
std::string drop_root(const std::filesystem::path& folder)
{
    if (::geteuid() != 0)
        return {};
    std::error_code error;
    if (::chown(folder.c_str(), nobody, nogroup) != 0)
        return "cannot give " + folder.string() + " to nobody";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
        if (::lchown(entry.path().c_str(), nobody, nogroup) != 0)
            return "cannot give " + entry.path().string() + " to nobody";
    }
    if (::setgroups(0, nullptr) != 0 || ::setgid(nogroup) != 0 || ::setuid(nobody) != 0 || ::geteuid() == 0)
        return "cannot drop root";
    return {};
}

}  // namespace

::testing::AssertionResult holds_for_unprivileged_user(const std::filesystem::path& folder,
                                                       const std::function<std::string()>& check)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return ::testing::AssertionFailure() << "no pipe";
    const pid_t child = ::fork();
    if (child < 0)
        return ::testing::AssertionFailure() << "no child process";
    if (child == 0) {
        ::close(channel[0]);
        std::string result = drop_root(folder);
        if (result.empty())
            result = check();
        for (std::size_t sent = 0; sent < result.size();) {
            const ssize_t put = ::write(channel[1], result.data() + sent, result.size() - sent);
            if (put <= 0)
                break;
            sent += static_cast<std::size_t>(put);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string report;
    char buffer[256];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(got));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return ::testing::AssertionFailure() << "the child process did not finish: " << report;
    if (!report.empty())
        return ::testing::AssertionFailure() << report;
    return ::testing::AssertionSuccess();
}
