#pragma once
// How far apart two pictures look: each blurred by a Gaussian of σ = 1 pixel
// in linear light (as the eye blurs a dither at viewing distance), then
// compared pixel by pixel with CIEDE2000 in CIELAB (D65).
#include <array>

#include "perceptual_colour.h"
#include "source_frame.h"

// The blur's weights from −3σ to +3σ, summing to 1; applied across, then down.
constexpr int eye_blur_radius = 3;
std::array<float, 2 * eye_blur_radius + 1> eye_blur_weights();

// CIEDE2000 between two colours in linear light, as the measure counts it.
double ciede2000(const LinearRgb& a, const LinearRgb& b);

// The mean over all pixels; a and b are of the same size.
double mean_blurred_ciede2000(const SourceFrame& a, const SourceFrame& b);
