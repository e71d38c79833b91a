#pragma once
// The options that choose how a video becomes a picture series, shared by
// `reelcart import` and `reelcart make`.
#include <string>

#include <CLI/CLI.hpp>

#include "picture_series.h"

struct PictureOptions {
    std::string rate;  // empty: 60 / ticks
    std::string start = "0";
    std::string duration;
    std::string size;
    bool fit = false;  // the default; the flag is there to say so
    bool fill = false;
    std::string palette;  // msx1 or msx2; empty: msx1, or with --msx2 msx2 (make: chosen for the clip)
    std::string dither = "ordered";
};

void add_picture_options(CLI::App& command, PictureOptions& options);

// The series settings the options give, or "" on success and else the
// problem as "--option what is wrong". frame_ticks is the engine's shortest
// frame; msx2 chooses the palette when --palette does not.
std::string read_picture_options(const PictureOptions& options, int frame_ticks, bool msx2, SeriesSettings& settings);
