#include "temporary_folder.h"

#include <unistd.h>

#include <atomic>
#include <random>

namespace fs = std::filesystem;

TemporaryFolder::TemporaryFolder(Enter enter)
{
    static std::atomic<unsigned> made{0};
    std::random_device random;
    path_ = fs::temp_directory_path() / ("reelcart_trivox_test_" + std::to_string(::getpid()) + "_" +
                                         std::to_string(made++) + "_" + std::to_string(random()));
    fs::remove_all(path_);
    fs::create_directories(path_);
    if (enter == Enter::yes) {
        previous_ = fs::current_path();
        fs::current_path(path_);
    }
}

TemporaryFolder::~TemporaryFolder()
{
    std::error_code ignored;
    if (!previous_.empty())
        fs::current_path(previous_, ignored);
    for (auto it = fs::recursive_directory_iterator(path_, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored)) {
        if (it->is_directory(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}
