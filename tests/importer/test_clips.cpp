#include "test_clips.h"

#include <cmath>
#include <numbers>

void draw_numbered_picture(int index, RgbPicture& picture)
{
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const int bit = 7 - x * 8 / picture.width;
            const auto level = static_cast<std::uint8_t>(((index >> bit) & 1) != 0 ? 220 : 30);
            std::uint8_t* p = picture.pixel(x, y);
            const bool corner = x < picture.width / 8 && y < picture.height / 8;
            p[0] = corner ? 255 : level;
            p[1] = corner ? 0 : level;
            p[2] = corner ? 0 : level;
        }
}

int read_picture_number(const std::uint8_t* rgb, int width, int height)
{
    int number = 0;
    const int y = height * 3 / 4;
    for (int bar = 0; bar < 8; ++bar) {
        const int x = (2 * bar + 1) * width / 16;
        const std::uint8_t* p = rgb + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
        number = number * 2 + (p[1] > 125 ? 1 : 0);
    }
    return number;
}

SoundMaker sine_sound(double hertz, int sample_rate)
{
    return [hertz, sample_rate](int, long long n) {
        return 0.5 * std::sin(2.0 * std::numbers::pi * hertz * static_cast<double>(n) / sample_rate);
    };
}
