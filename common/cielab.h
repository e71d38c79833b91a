#pragma once
// CIELAB (D65) from linear sRGB light, for the searches that weigh colours
// as the pictures are judged (the measure keeps its own, in double).
#include <array>

// Linear red, green and blue to XYZ, each row over the D65 white's.
inline constexpr float linear_to_white_xyz[3][3] = {{0.4124564f / 0.95047f, 0.3575761f / 0.95047f, 0.1804375f / 0.95047f},
                                                    {0.2126729f, 0.7151522f, 0.0721750f},
                                                    {0.0193339f / 1.08883f, 0.1191920f / 1.08883f, 0.9503041f / 1.08883f}};
// CIELAB's f(t): a cube root above this, a straight line of this slope below.
inline constexpr float cielab_edge = 216.0f / 24389.0f;
inline constexpr float cielab_low_slope = 24389.0f / 27.0f / 116.0f;

// L, a and b.
std::array<float, 3> linear_to_cielab(float r, float g, float b);
