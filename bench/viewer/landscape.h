#pragma once
// Photo-like landscapes for benchmark footage, painted from value noise:
// smooth skies with soft clouds, ridges of mountains and hills, ground with
// fine texture, water with ripples, and objects with hard edges (trees,
// houses, town blocks with rows of windows). No outside footage exists on
// the machines the benchmarks run on, so the camera films these instead.
#include "rgb_picture.h"

enum class LandscapeTheme {
    alpine,       // blue sky, snowy mountains, meadows, trees, a house
    desert_dusk,  // orange sky, red mesas, dunes
    coast,        // sky, sea with ripples, a beach, green cliffs
    town,         // dusk sky over blocks of buildings with lit windows
    forest,       // dense trees over mossy ground, little sky
    autumn,       // a field of red and yellow under a pale sky
};

// The landscape painted into a picture of the given size; the seed varies
// the noise, so two seeds of a theme are different places.
RgbPicture paint_landscape(LandscapeTheme theme, unsigned seed, int width, int height);
