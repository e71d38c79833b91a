#pragma once
// A sound stream and its table played by the engine on the test machine: a
// cartridge of short frames, every third with changed blocks, so that samples
// go out from the wait, the refill and between blocks. What it played is
// rebuilt from the PSG log by the machine's own renderer at every T-state and
// averaged over each sample period (one channel A write to the next), and
// band-limited as a listener hears it.
#include <cstdint>
#include <span>
#include <vector>

#include "engine_run.h"
#include "psg.h"
#include "volume_table.h"

struct MachinePlayback {
    std::vector<Sample> samples;      // the triples as the engine sent them
    std::vector<PsgWrite> log;        // every PSG write
    std::vector<double> heard;        // per sample period, minus 32768; one fewer than samples
    std::vector<double> in_band;      // heard in band (heard_sound.h) in the middle of each period,
                                      // the tick interrupt's holds cut out; one fewer than samples
    std::vector<std::uint64_t> periods;  // T-states from each sample to the next
};

// Plays at least the whole stream (empty result when the machine does not
// start the engine): on the standard engine, or make's.
MachinePlayback play_on_test_machine(std::span<const std::uint8_t> stream, const VolumeTable& table,
                                     EngineVariant engine = EngineVariant::standard);

// The moment of each sample's channel A write, in seconds from the first's.
std::vector<double> send_seconds(const MachinePlayback& played);

// What the machine played, in band, at even moments of its own time, holds
// and all: every sample_period_tstates from the first sample's write on, as
// many as its writes cover. Against the input taken at the moments the engine
// sends each sample (as make takes a video's sound), this is what is heard.
std::vector<double> heard_in_even_time(const MachinePlayback& played);
