#include "frame_schedule.h"

// The order of the double operations is part of the image format: another
// order can move a picture change by one tick.

std::int32_t compute_total_ticks(const BuildParameters& p)
{
    const double pictures = static_cast<double>(p.last_number - p.first_number + 1);
    return static_cast<std::int32_t>(pictures * 60.0 / p.picture_rate);
}

void compute_frame_schedule(const BuildParameters& p, std::int32_t total_ticks,
                            std::span<std::int32_t> schedule)
{
    for (std::int32_t k = 0; k <= total_ticks; ++k) {
        const double due = static_cast<double>(k) * p.picture_rate / 60.0 + static_cast<double>(p.first_number);
        std::int32_t number = static_cast<std::int32_t>(due);
        if (number > p.last_number) number = p.last_number;
        schedule[static_cast<std::size_t>(k)] = number;
    }
}
