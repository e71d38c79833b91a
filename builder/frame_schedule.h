#pragma once
// Which picture of the series is due at each tick (1/60 s) of the movie.
#include <cstdint>
#include <span>

#include "build_parameters.h"

// The most entries a schedule can have: 10000 pictures at 6 per second.
constexpr std::size_t frame_schedule_capacity = 100001;

// The movie's length in ticks: trunc(pictures × 60 / rate).
std::int32_t compute_total_ticks(const BuildParameters& parameters);

// Fills entries 0 to total_ticks of schedule: trunc(first + k × rate / 60),
// at most last. schedule holds at least total_ticks + 1 entries.
void compute_frame_schedule(const BuildParameters& parameters, std::int32_t total_ticks,
                            std::span<std::int32_t> schedule);
