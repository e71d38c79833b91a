/*
 * Collects pictures with their times and lays them out as one RGB image, with a small time label
 * under each. add stores picture and time at the same index of two vectors, and compose walks that
 * index to find the cell, copy the pixels and have the label drawn from the built-in bitmap font.
 * The sheet is sized from the number of pictures and the size of the first one, so the pictures
 * must share that size.
 */
#include "contact_sheet.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr int columns = 5;
constexpr int gap = 8;         // pixels between pictures and around the sheet
constexpr int glyph_scale = 2;  // each font pixel as a 2 x 2 block
constexpr int glyph_width = 5;
constexpr int glyph_height = 7;
// 7 rows doubled to 14 pixels, plus 8 of space: 22 pixels below each picture.
constexpr int label_height = glyph_height * glyph_scale + gap;
constexpr std::uint8_t ground = 32;
constexpr std::uint8_t ink = 230;

// The digits and ':' of the time labels, five bits a row, top row first.
constexpr std::array<std::array<std::uint8_t, glyph_height>, 11> glyphs{{
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},  // 0
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},  // 1
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},  // 2
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},  // 3
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},  // 4
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},  // 5
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},  // 6
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},  // 7
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},  // 8
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},  // 9
    {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00},  // :
}};

// Characters advance by 12 pixels, five font columns and an empty one, doubled. One without a
// glyph is skipped but keeps its place blank.
void draw_text(RgbImage& sheet, int left, int top, const std::string& text)
{
    for (std::size_t k = 0; k < text.size(); ++k) {
        const int index = text[k] == ':' ? 10 : text[k] - '0';
        if (index < 0 || index > 10) continue;
        const auto& glyph = glyphs[static_cast<std::size_t>(index)];
        const int x0 = left + static_cast<int>(k) * (glyph_width + 1) * glyph_scale;
        for (int row = 0; row < glyph_height * glyph_scale; ++row)
            for (int column = 0; column < glyph_width * glyph_scale; ++column) {
                // Bit 4 is the leftmost column: sheet columns 0 and 1 both test it, columns 8 and
                // 9 test bit 0.
                if ((glyph[static_cast<std::size_t>(row / glyph_scale)] >> (glyph_width - 1 - column / glyph_scale) &
                     1) == 0)
                    continue;
                const int x = x0 + column;
                const int y = top + row;
                // Cuts the text at the right and bottom edges; left and top must not be negative.
                if (x >= sheet.width || y >= sheet.height) continue;
                std::memset(&sheet.rgb[static_cast<std::size_t>((y * sheet.width + x) * 3)], ink, 3);
            }
    }
}

std::string time_text(int seconds)
{
    char text[16];
    // 75 seconds become "1:15"; minutes run on past 59, as there is no hour part.
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    return text;
}

}  // namespace

void ContactSheet::add(const RgbImage& picture, int seconds)
{
    pictures_.push_back(picture);
    times_.push_back(seconds);
}

RgbImage ContactSheet::compose() const
{
    RgbImage sheet;
    // Must come first, since front() needs at least one picture.
    if (pictures_.empty()) {
        sheet.width = sheet.height = 0;
        return sheet;
    }
    const int width = pictures_.front().width;
    const int height = pictures_.front().height;
    const int count = static_cast<int>(pictures_.size());
    const int across = std::min(columns, count);
    // Rounds up: 7 pictures give (7 + 4) / 5 = 2 rows.
    const int rows = (count + columns - 1) / columns;
    // One gap on the left, then one after each picture: three pictures 100 wide give 8 + 3 * 108 =
    // 332.
    sheet.width = gap + across * (width + gap);
    sheet.height = gap + rows * (height + label_height + gap);
    sheet.rgb.assign(static_cast<std::size_t>(sheet.width * sheet.height * 3), ground);
    for (int k = 0; k < count; ++k) {
        const int left = gap + (k % columns) * (width + gap);
        const int top = gap + (k / columns) * (height + label_height + gap);
        const RgbImage& picture = pictures_[static_cast<std::size_t>(k)];
        for (int y = 0; y < height; ++y)
            std::memcpy(&sheet.rgb[static_cast<std::size_t>(((top + y) * sheet.width + left) * 3)],
                        &picture.rgb[static_cast<std::size_t>(y * width * 3)], static_cast<std::size_t>(width * 3));
        // The 14 pixel label sits in the middle of its 22 pixel strip, 4 below the picture.
        draw_text(sheet, left, top + height + gap / 2, time_text(times_[static_cast<std::size_t>(k)]));
    }
    return sheet;
}
