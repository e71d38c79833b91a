#pragma once
// The last step of the ordered dither: each row keeps its two colours, and
// single pixels swap one colour for the other wherever that brings what the
// eye sees (the screen blurred as the picture distance blurs it) nearer to
// the source. The ordered pattern mixes a pair evenly in each 4 × 4 tile,
// but the blur does not average a sparse tile away, and a row's pattern
// knows nothing of the rows around it; this search sees both.
//
// Each pixel's difference from the source is taken into CIEDE2000's terms as
// a small change of light (perceptual_colour.h), weighed where the pictures
// are judged: between the source and the screen as the eye blurs both. The
// error is the sum of the squares of what the blur makes of that. Every swap
// lowers it, so the search ends, and a picture it has finished is left as
// it is.
//
// Single swaps stop where no one pixel helps alone, and never change a row's
// colours. So each row also tries all 256 patterns of its own pair and of
// the pairs of the rows above, below and beside it (which a blurred edge or
// gradient often wants to continue), all its 8 pixels at once, and takes the
// best of them when it lowers the error. A fresh row also tries the pairs
// whose lines pass near its pixels (the row search finds them): under the
// blur a pair of colours farther apart (black and cyan for a dark teal)
// often dithers a row better than the two nearest colours can.
#include <array>
#include <cstdint>
#include <vector>

#include "band_workers.h"
#include "perceptual_colour.h"
#include "picture_distance.h"
#include "source_frame.h"

// One 8 × 1 row: bits set (bit 7 leftmost) where second shows, first elsewhere.
struct RowPattern {
    std::uint8_t first = 1;
    std::uint8_t second = 1;
    std::uint8_t bits = 0;
};

// Pairs of colours a fresh row also tries whole, beside its own and its
// neighbours'; an entry whose first colour is 0 ends the list.
using ColourPair = std::array<std::uint8_t, 2>;
inline constexpr std::size_t most_near_pairs = 12;
using NearPairs = std::array<ColourPair, most_near_pairs>;

// What a row held before the refiner sees it.
enum class RowHistory : std::uint8_t {
    fresh,              // a row not shown before as it is now: it takes any better pattern
    shown,              // the row shown last time: it changes only for more than a margin
    shown_same_source,  // shown last time, and its source is unchanged: its pair is not tried again
};

class PatternRefiner {
public:
    static constexpr int reach = 2 * eye_blur_radius;  // of the blur applied twice
    using TwiceWeights = std::array<float, 2 * reach + 1>;

    explicit PatternRefiner(const std::array<LinearRgb, 16>& colours);

    // rows is [y × frame.width / 8 + bx]. A swap is made only when it lowers
    // the weighed error by more than margin, so that noise in the source
    // does not move pixels that were already placed well. try_pairs: rows
    // also try their own and their neighbours' pairs whole, as history (as
    // rows) allows; a row shown last time changes so only for more than
    // row_margin; a fresh row tries its near pairs too (one list per row, or
    // none). The result is the same for any number of workers.
    void refine(const SourceFrame& frame, std::vector<RowPattern>& rows, const std::vector<RowHistory>& history,
                float margin, float row_margin, BandWorkers& workers, bool try_pairs,
                const std::vector<NearPairs>& near_pairs);

private:
    std::array<LinearRgb, 16> colours_;
    SrgbDecoder decoder_;
    TwiceWeights twice_weights_;  // the blur applied twice, across or down
    float swap_energy_;           // Σ g² over the two-dimensional blur
    std::vector<LocalSlope> slope_;  // per pixel
    std::vector<LinearRgb> middle_across_;  // source and screen's mean, blurred across (prepare's own)
    // The screen's difference from the source, blurred twice: what a swap's
    // own blurred change meets in the blurred error around it.
    std::vector<Lab> twice_blurred_;
    int width_ = 0, height_ = 0;

    void prepare(const SourceFrame& frame, const std::vector<RowPattern>& rows, const std::vector<RowHistory>& history,
                 BandWorkers& workers);
    // Whether any pixel swapped.
    bool search_block_row(int block_row, std::vector<RowPattern>& rows, float margin);
    // Each row's best pattern of its own, its neighbours' and its near pairs; whether any row changed.
    bool try_pairs_in_block_row(int block_row, std::vector<RowPattern>& rows, const std::vector<RowHistory>& history,
                                float row_margin, const std::vector<NearPairs>& near_pairs);
    // The shown colour of pixel (x, y) changes by u (through the slope).
    void add_change(int x, int y, const Lab& u);
    // Block rows in phases on a team of threads, until a sweep changes
    // nothing or after most sweeps.
    template <typename Search>
    void sweep(BandWorkers& workers, int most, const Search& search);
};
