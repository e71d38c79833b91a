#pragma once
// How far apart two pictures look: each blurred by a Gaussian of σ = 1 pixel
// in linear light (as the eye blurs a dither at viewing distance), then
// compared pixel by pixel with CIEDE2000 in CIELAB (D65).
#include "source_frame.h"

// The mean over all pixels; a and b are of the same size.
double mean_blurred_ciede2000(const SourceFrame& a, const SourceFrame& b);
