#include "picture_pair_writer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>

#include "colour_level.h"
#include "palette.h"
#include "picture_pair.h"

namespace {

// The MSX1 colours on the 0-255 scale.
std::array<std::array<int, 3>, 16> msx1_colours()
{
    std::array<std::array<int, 3>, 16> colours{};
    for (int c = 0; c < 16; ++c)
        for (int k = 0; k < 3; ++k)
            colours[static_cast<std::size_t>(c)][static_cast<std::size_t>(k)] =
                colour_level_to_byte(msx1_built_in_palette[static_cast<std::size_t>(c * 3 + k)]);
    return colours;
}

// One 8-pixel row: the two colours whose mixtures come closest to its pixels
// (the least weighted squared distance of each pixel to the line between
// them), then an ordered dither between the two, so gradients survive.
void match_row(const RgbPicture& picture, int x0, int y, std::uint8_t& pattern, std::uint8_t& colour)
{
    static const auto colours = msx1_colours();
    static const double bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    const double weight[3] = {3.0, 6.0, 1.0};
    // Only colours that are among the two nearest of some pixel take part:
    // the others cannot make a better pair, and the search stays small.
    bool candidate[16] = {};
    for (int x = 0; x < 8; ++x) {
        const std::uint8_t* p = picture.pixel(x0 + x, y);
        double nearest[2] = {1e18, 1e18};
        std::size_t which[2] = {1, 1};
        for (std::size_t c = 1; c < 16; ++c) {
            double e = 0.0;
            for (std::size_t k = 0; k < 3; ++k) e += weight[k] * (p[k] - colours[c][k]) * (p[k] - colours[c][k]);
            if (e < nearest[0]) {
                nearest[1] = nearest[0], which[1] = which[0];
                nearest[0] = e, which[0] = c;
            } else if (e < nearest[1]) {
                nearest[1] = e, which[1] = c;
            }
        }
        candidate[which[0]] = candidate[which[1]] = true;
    }
    double best = -1.0;
    for (std::size_t a = 1; a < 16; ++a)
        for (std::size_t b = a; b < 16; ++b) {
            if (!candidate[a] || !candidate[b]) continue;
            double d[3], length = 0.0;
            for (std::size_t k = 0; k < 3; ++k) {
                d[k] = colours[b][k] - colours[a][k];
                length += weight[k] * d[k] * d[k];
            }
            double residual = 0.0;
            unsigned bits = 0;
            for (int x = 0; x < 8; ++x) {
                const std::uint8_t* p = picture.pixel(x0 + x, y);
                double v[3], along = 0.0;
                for (std::size_t k = 0; k < 3; ++k) {
                    v[k] = p[k] - colours[a][k];
                    along += weight[k] * v[k] * d[k];
                }
                const double t = length > 0.0 ? std::clamp(along / length, 0.0, 1.0) : 0.0;
                for (std::size_t k = 0; k < 3; ++k) residual += weight[k] * (v[k] - t * d[k]) * (v[k] - t * d[k]);
                if (t > (bayer[y % 4][(x0 + x) % 4] + 0.5) / 16.0) bits |= 0x80u >> x;
            }
            if (best >= 0.0 && residual >= best) continue;
            best = residual;
            pattern = static_cast<std::uint8_t>(bits);  // 1 bits show colour b
            colour = static_cast<std::uint8_t>(b << 4 | a);
        }
}

}  // namespace

std::vector<std::uint8_t> screen2_image(const RgbPicture& picture)
{
    ScreenPicture screen{};
    for (int by = 0; by < picture.height / 8; ++by)
        for (int bx = 0; bx < picture.width / 8; ++bx)
            for (int n = 0; n < 8; ++n) {
                const auto at = static_cast<std::size_t>((by * 32 + bx) * 8 + n);
                match_row(picture, bx * 8, by * 8 + n, screen.pattern[at], screen.colour[at]);
            }
    return screen2_file_image(screen);
}

std::vector<std::uint8_t> bitmap_image(const RgbPicture& picture)
{
    return bitmap_file_image(SourceFrame{picture.width, picture.height, picture.rgb});
}

bool write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool write_picture_pair(const RgbPicture& picture, const std::string& base)
{
    return write_bytes(base + ".s02", screen2_image(picture)) && write_bytes(base + ".bmp", bitmap_image(picture));
}

std::string series_base(const std::string& folder, const std::string& name, int number)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d", number);
    return folder + "/" + name + digits;
}
