#pragma once
// Small video files made by the tests themselves: each picture shows its own
// number as a row of light and dark bars, so a reader of the file can tell
// which picture it got; the sound is a sine of a known pitch.
#include <filesystem>
#include <string>

#include "video_clip_writer.h"

// Picture index drawn as 8 bars of 1/8 of the width, bit 7 first, light for
// a set bit, over a dark ground; a red square marks the top-left corner.
void draw_numbered_picture(int index, RgbPicture& picture);

// The number the bars of a picture show (the picture as the reader scaled
// it, without bars of its own).
int read_picture_number(const std::uint8_t* rgb, int width, int height);

// A sine of the given pitch at half full scale on every channel.
SoundMaker sine_sound(double hertz, int sample_rate);

