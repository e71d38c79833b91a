#include "picture_size.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int screen_width = 256;
constexpr int screen_height = 192;

int nearest_multiple_of_8(double value, int limit)
{
    const int rounded = static_cast<int>(std::lround(value / 8.0)) * 8;
    return std::clamp(rounded, 8, limit);
}

}  // namespace

PictureSize default_picture_size(double display_aspect)
{
    if (!(display_aspect > 0.0)) display_aspect = 4.0 / 3.0;
    if (display_aspect >= static_cast<double>(screen_width) / screen_height)
        return {screen_width, nearest_multiple_of_8(screen_width / display_aspect, screen_height)};
    return {nearest_multiple_of_8(screen_height * display_aspect, screen_width), screen_height};
}

std::optional<PictureSize> parse_picture_size(const std::string& text)
{
    int width = 0;
    int height = 0;
    char x = 0;
    int consumed = 0;
    if (text.empty() || text.find_first_not_of("0123456789xX") != std::string::npos ||
        std::sscanf(text.c_str(), "%3d%c%3d%n", &width, &x, &height, &consumed) != 3 ||
        static_cast<std::size_t>(consumed) != text.size() || (x != 'x' && x != 'X'))
        return std::nullopt;
    if (width < 8 || width > screen_width || width % 8 != 0 || height < 8 || height > screen_height ||
        height % 8 != 0)
        return std::nullopt;
    return PictureSize{width, height};
}

Placement place_video(double display_aspect, PictureSize picture, Framing framing)
{
    if (!(display_aspect > 0.0)) display_aspect = static_cast<double>(picture.width) / picture.height;
    const double picture_aspect = static_cast<double>(picture.width) / picture.height;
    // Fit scales to the narrower limit, fill to the wider one.
    const bool width_limits = (display_aspect >= picture_aspect) == (framing == Framing::fit);
    Placement p;
    if (width_limits) {
        p.scaled_width = picture.width;
        p.scaled_height = std::max(1, static_cast<int>(std::lround(picture.width / display_aspect)));
    } else {
        p.scaled_height = picture.height;
        p.scaled_width = std::max(1, static_cast<int>(std::lround(picture.height * display_aspect)));
    }
    p.left = (picture.width - p.scaled_width) / 2;
    p.top = (picture.height - p.scaled_height) / 2;
    return p;
}
