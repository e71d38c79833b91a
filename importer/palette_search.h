#pragma once
// The 15 colours an MSX2 cartridge shows a clip with, chosen from the
// V9938's 512 (3 bits a gun) for that clip: first by k-means over sampled
// pixels in the quantiser's OKLab, then each colour moved a step or two at a
// time while that lowers the row search's own error over sampled 8 × 1 rows (the
// pairs and dither mixes the quantiser will really use). Colour 0 stays
// black: it is the backdrop, which the engine leaves as the machine set it.
#include <vector>

#include "palette.h"
#include "source_frame.h"

struct PaletteSearchSettings {
    int kmeans_pixels = 60000;  // sampled evenly over all the frames
    int refine_rows = 3000;     // 8 × 1 rows the refinement judges a palette by
    int refine_passes = 5;      // over the 15 colours, each trying 12 steps of one gun
    int threads = 4;            // the palette is the same for any count
};

// Any frames (flat, black, two colours, none at all) give a palette whose 15
// colours are all defined and distinct.
Palette16 choose_msx2_palette(const std::vector<SourceFrame>& frames, const PaletteSearchSettings& settings = {});
