#pragma once
// Where a video's picture lands in the cartridge's picture: the size the
// builder takes (a multiple of 8 each way, at most 256 × 192) and how the
// video is fitted into it.
#include <optional>
#include <string>

struct PictureSize {
    int width = 0;
    int height = 0;
};

enum class Framing {
    fit,   // the whole video, black bars where the aspects differ
    fill,  // the picture filled, the video's excess cropped
};

// The largest picture inside 256 × 192 with the given display aspect
// (width / height); the sides are rounded to the nearest multiple of 8
// at or under the limit.
PictureSize default_picture_size(double display_aspect);

// "WxH" with W a multiple of 8 in 8..256 and H a multiple of 8 in 8..192;
// nothing when the text is anything else.
std::optional<PictureSize> parse_picture_size(const std::string& text);

// The size the video is scaled to (before any crop) and where its top-left
// corner lands in the picture (negative when it is cropped).
struct Placement {
    int scaled_width = 0;
    int scaled_height = 0;
    int left = 0;
    int top = 0;
};
Placement place_video(double display_aspect, PictureSize picture, Framing framing);
