#pragma once
// When make's engine sends each sample of a cartridge's sound, in the clip's own
// time: the cartridge runs on the test machine (an MSX1 at 60 Hz, whose
// ticks the clip's time counts) and every volume write to channel A is one
// sample (the tick hook's own too). The engine's paths differ a little in
// T-states per sample, so that the samples are not evenly spaced; make
// samples the video's sound at these very moments, and sound and pictures
// stay in step whatever the clip draws.
#include <cstdint>
#include <string>
#include <vector>

#include "rom_type.h"

struct SampleClock {
    std::string problem;           // empty when the engine played
    std::vector<double> seconds;   // of sample n, from the moment tick 0 begins
};

// The first count samples of the cartridge's sound; those the clip no longer
// plays (past its end) continue at the pace of the last second.
SampleClock engine_sample_clock(const std::vector<std::uint8_t>& rom, RomType type, std::size_t count);
