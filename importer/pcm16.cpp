/*
 * Scales a whole float track by one gain and rounds it to 16-bit values.
 */
#include "pcm16.h"

#include <algorithm>
#include <cmath>

std::vector<std::int16_t> to_pcm16(const std::vector<float>& samples, std::size_t count)
{
    // The peak counts samples beyond count too; a peak of 0.5 gives gain 64000, so 0.25 becomes
    // 16000.
    float peak = 0.0f;
    for (const float s : samples) peak = std::max(peak, std::fabs(s));
    // Silence stays silence rather than noise raised to full scale.
    const float gain = peak > 1e-4f ? 32000.0f / peak : 0.0f;
    std::vector<std::int16_t> pcm(count, 0);
    const std::size_t n = std::min(count, samples.size());
    for (std::size_t k = 0; k < n; ++k)
        pcm[k] = static_cast<std::int16_t>(std::lround(std::clamp(samples[k] * gain, -32767.0f, 32767.0f)));
    return pcm;
}
