#include "configuration_file.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "file_messages.h"
#include "whole_file.h"

namespace {

bool is_digit(std::uint8_t c) { return c >= '0' && c <= '9'; }


}  // namespace

SectionResult find_section(const std::uint8_t* text, std::int32_t text_length, std::string_view header,
                           std::int32_t* table, int count)
{
    const auto length = static_cast<std::size_t>(text_length);
    std::size_t start = 0;
    // The zero bytes behind the text stop a header that would run past its end.
    while (start < length && std::memcmp(text + start, header.data(), header.size()) != 0) ++start;
    if (start >= length) return SectionResult::absent;

    std::size_t at = start + 8;  // behind "* MSX1 p": neither the "*" nor the digit is read
    for (int j = 0; j < count; ++j) {
        while (at < length && !is_digit(text[at]) && text[at] != '*') ++at;
        if (at >= length || text[at] == '*') return SectionResult::too_few;
        // Unsigned arithmetic so that an overlong run of digits wraps
        // instead of overflowing.
        std::uint32_t value = 0;
        while (at < length) {
            const std::uint8_t c = text[at++];
            if (!is_digit(c)) break;
            value = value * 10u + static_cast<std::uint32_t>(c - '0');
        }
        table[j] = static_cast<std::int32_t>(value);
    }
    return SectionResult::complete;
}

Fault apply_configuration_file(BlockPool& pool, const std::string& path, Palette16& msx1_palette,
                               Palette16& msx2_palette)
{
    const LoadedFile file = load_whole_file(pool, reelcart_file_messages, path, 4096);
    if (!file.message.empty()) return {};
    const struct {
        const char* header;
        Palette16& table;
    } sections[] = {{msx1_palette_header.data(), msx1_palette}, {msx2_palette_header.data(), msx2_palette}};
    for (const auto& section : sections) {
        if (find_section(file.block, file.length, section.header, section.table.data(), 48) ==
            SectionResult::too_few)
            return {std::string("設定数が不足しています : not enough settings : ") + section.header, path,
                    FileError::none, std::string("not enough settings in section \"") + section.header + "\"",
                    "設定数が不足しています"};
    }
    return {};
}

std::string palette_section_text(std::string_view header, const Palette16& palette)
{
    std::string text(header);
    text += "\n";
    for (int c = 0; c < 16; ++c)
        text += std::to_string(palette_red(palette, c)) + " " + std::to_string(palette_green(palette, c)) + " " +
                std::to_string(palette_blue(palette, c)) + "\n";
    return text;
}

ConfiguredPalette read_configured_palette(const std::string& path, std::string_view header, const Palette16& palette)
{
    ConfiguredPalette read{SectionResult::absent, palette};
    std::ifstream in(path, std::ios::binary);
    if (!in) return read;
    std::vector<std::uint8_t> text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return read;
    const auto length = static_cast<std::int32_t>(text.size());
    text.resize(text.size() + header.size(), 0);
    read.section = find_section(text.data(), length, header, read.palette.data(), 48);
    return read;
}
