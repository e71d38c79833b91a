#include "file_messages.h"

namespace {
std::string reelcart_not_found(std::string_view path)
{
    return std::string(path) + "ファイルが見つかりません : file not found";
}
std::string trivox_not_found(std::string_view) { return "ファイルが見つかりません"; }
}  // namespace

std::string file_too_large_message(std::string_view path)
{
    return std::string(path) + " : ファイルが大きすぎます (2 GiB 以上) : file too large";
}

const FileMessages reelcart_file_messages{
    reelcart_not_found,
    "ファイルをオープンできません",
    "メモリを確保できませんでした",
    "読込エラー",
    "ファイルを作成できませんでした : file creation error",
};

const FileMessages trivox_file_messages{
    trivox_not_found,
    "ファイルをオープンできません",
    "メモリを確保できませんでした",
    "読込エラー",
    "ファイルを作成できませんでした",
};
