#include "output_names.h"

std::string_view trim_path_text(std::string_view text)
{
    const auto end = text.find_last_not_of(" \t\r\n\f");
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

bool has_wav_suffix(std::string_view path)
{
    const std::string_view tail = path.substr(path.size() < 4 ? 0 : path.size() - 4);
    std::string lowered(tail);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lowered == ".wav";
}

OutputNames output_names(std::string_view wav_path, const std::string& table_folder)
{
    const std::string base(wav_path.substr(0, wav_path.size() - 4));
    return {base + "_test.wav", base + ".bin", table_folder.empty() ? "psgtable.bin" : table_folder + "/psgtable.bin"};
}
