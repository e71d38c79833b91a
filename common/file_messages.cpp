#include "file_messages.h"

namespace {

constexpr std::string_view not_found_words = "ファイルが見つかりません";
constexpr std::string_view too_large_words = "ファイルが大きすぎます (2 GiB 以上)";
constexpr std::string_view cannot_create_words = "ファイルを作成できませんでした";

std::string reelcart_not_found(std::string_view path)
{
    return std::string(path) + std::string(not_found_words) + " : file not found";
}
std::string trivox_not_found(std::string_view) { return std::string(not_found_words); }

}  // namespace

std::string file_too_large_message(std::string_view path)
{
    return std::string(path) + " : " + std::string(too_large_words) + " : file too large";
}

const FileMessages reelcart_file_messages{
    reelcart_not_found,
    "ファイルをオープンできません",
    "メモリを確保できませんでした",
    "読込エラー",
    "ファイルを作成できませんでした : file creation error",  // cannot_create_words, then English
};

const FileMessages trivox_file_messages{
    trivox_not_found,
    "ファイルをオープンできません",
    "メモリを確保できませんでした",
    "読込エラー",
    cannot_create_words,
};

Fault file_fault(const FileMessages& messages, FileError fault, const std::string& path)
{
    Fault result{{}, path, fault, {}, {}};
    switch (fault) {
    case FileError::none: return {};
    case FileError::not_found: result.message = messages.not_found(path); result.japanese = not_found_words; break;
    case FileError::cannot_open: result.message = result.japanese = messages.cannot_open; break;
    case FileError::too_large:
        result.message = file_too_large_message(path);
        result.japanese = too_large_words;
        break;
    case FileError::no_memory: result.message = result.japanese = messages.no_memory; break;
    case FileError::read_error: result.message = result.japanese = messages.read_error; break;
    case FileError::cannot_create:
        result.message = messages.cannot_create;
        result.japanese = cannot_create_words;
        break;
    }
    return result;
}
