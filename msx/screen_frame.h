#pragma once
// The picture a television shows of the MSX: the 256 x 192 screen inside a
// border of the backdrop colour (VDP register 7), as a whole frame of the
// video signal, and that frame enlarged by whole multiples with each pixel a
// square block, so that nothing is blurred or lost.
#include "screen_image.h"
#include "vdp.h"

// The border kept on each side: a quarter of what a television's overscan
// shows, enough to see the backdrop, and 288 x 216 in all (4:3).
inline constexpr int screen_border_x = 16;
inline constexpr int screen_border_y = 12;

RgbImage render_screen_frame(const Vdp& vdp);

// Each pixel of image as a scale x scale block.
RgbImage scale_pixels(const RgbImage& image, int scale);
