#include "cielab.h"

#include <cmath>

std::array<float, 3> linear_to_cielab(float r, float g, float b)
{
    float f[3];
    for (std::size_t i = 0; i < 3; ++i) {
        const float t = linear_to_white_xyz[i][0] * r + linear_to_white_xyz[i][1] * g + linear_to_white_xyz[i][2] * b;
        f[i] = t > cielab_edge ? std::cbrt(t) : cielab_low_slope * t + 16.0f / 116.0f;
    }
    return {116.0f * f[1] - 16.0f, 500.0f * (f[0] - f[1]), 200.0f * (f[1] - f[2])};
}
