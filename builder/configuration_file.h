#pragma once
// "reelcart_config.txt": optional sections "* MSX1 palette" and
// "* MSX2 palette", each with 48 numbers (colours 0-15, red green blue) that
// overwrite the built-in palette tables for the rest of the program's run.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "block_pool.h"
#include "colour_model.h"
#include "fault.h"

enum class SectionResult { absent = 0, too_few = 1, complete = 2 };

inline constexpr std::string_view msx1_palette_header = "* MSX1 palette";
inline constexpr std::string_view msx2_palette_header = "* MSX2 palette";

// text is followed by at least header.size() zero bytes. Finds the first
// occurrence of header and reads count numbers (runs of ASCII digits) into
// table from 8 bytes after the header's start; a "*" or the end of the text
// before the count is reached ends the section early. A "*" directly after a
// digit ends that number and is consumed with it.
SectionResult find_section(const std::uint8_t* text, std::int32_t text_length, std::string_view header,
                           std::int32_t* table, int count);

// Loads the file at path (a missing or unreadable file changes nothing) and
// applies both sections to the tables; the fault of a short section.
Fault apply_configuration_file(BlockPool& pool, const std::string& path, Palette16& msx1_palette,
                               Palette16& msx2_palette);

// A section as a person would write it: the header line, then one line of
// red, green, blue per colour, 0 first.
std::string palette_section_text(std::string_view header, const Palette16& palette);

// The section of the file at path as a build reads it over palette: absent
// (palette unchanged) when the file is missing or unreadable.
struct ConfiguredPalette {
    SectionResult section = SectionResult::absent;
    Palette16 palette{};
};
ConfiguredPalette read_configured_palette(const std::string& path, std::string_view header, const Palette16& palette);
