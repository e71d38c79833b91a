#pragma once
// Turns scaled source frames into SCREEN 2 pictures, one 8 × 1 row at a time:
// for every row an exhaustive search over the 15 single colours and the 105
// pairs of colours 1-15 (never colour 0, which shows the backdrop), in OKLab,
// against the colours the screen really shows. It remembers the previous
// picture, so that still content keeps its rows and the engine has fewer
// blocks to redraw.
#include <cstdint>
#include <memory>
#include <vector>

#include "palette.h"
#include "screen_picture.h"
#include "source_frame.h"

enum class DitherMode {
    ordered,    // 4 × 4 ordered dither of the mixes of a pair; stable from picture to picture
    none,       // each pixel shows the nearer colour of its row's pair
    diffusion,  // error diffusion: finer for still pictures, but it shimmers on moving ones
};

struct QuantiserSettings {
    Palette16 palette = msx1_built_in_palette;
    DitherMode dither = DitherMode::ordered;
    // Keep a row's previous colours and pattern while they cost little more than the best.
    bool hold_rows = true;
    // Ordered dither: then swap single pixels within each row's two colours
    // wherever that brings the picture, as the eye blurs it, nearer the source.
    bool refine_patterns = true;
    // … and let each row try every pattern of its own pair and of its
    // neighbours' pairs, all its pixels at once, which single swaps cannot.
    bool try_row_pairs = true;
    // … and, for a row not shown before, the pairs whose lines pass near its
    // pixels too: under the blur a pair farther apart often dithers it better.
    bool try_near_pairs = true;
    // Worker threads, each taking a band of rows; the picture is the same for any count.
    int threads = 2;
    // Ordered dither: the share of each pixel's error (in OKLab) added to the
    // pixel below it, within its 8 × 8 block, so that a row's colours answer
    // for what the row above could not show. More lowers the error a little
    // further, but a still picture's noise then changes more blocks.
    float error_carry = 0.7f;
};

class PictureQuantiser {
public:
    explicit PictureQuantiser(const QuantiserSettings& settings);
    ~PictureQuantiser();
    PictureQuantiser(const PictureQuantiser&) = delete;
    PictureQuantiser& operator=(const PictureQuantiser&) = delete;

    // The picture in the top-left blocks of the screen; blocks outside it stay
    // 0. frame's size as SourceFrame says.
    ScreenPicture quantise(const SourceFrame& frame);

    // Forgets the previous picture (after a cut, say).
    void forget_previous();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// What the screen shows for the top-left width × height pixels of a picture,
// coloured by palette as the test machine's screen colours it.
SourceFrame shown_picture(const ScreenPicture& picture, const Palette16& palette, int width, int height);
