#pragma once
// A preview's run: the booted machine is clocked tick by tick (one frame of
// the video signal), a picture is written every few ticks and the sound of
// the PSG's volume registers is gathered, while the engine's frame counters
// tell how many frames it drew.
#include <cstdint>
#include <string>
#include <vector>

#include "machine.h"
#include "terminal_progress.h"

struct PreviewSettings {
    int seconds = 10;
    int every = 60;  // ticks between pictures
    std::string folder;
};

struct PreviewRun {
    std::string failed_file;  // a picture that could not be written, if one
    std::string failure;
    std::uint64_t ticks = 0;
    int pictures = 0;
    std::uint64_t frames_drawn = 0;
    std::uint64_t ticks_with_vram_writes = 0;
    std::uint64_t samples_played = 0;  // channel A volume writes, one per sample
    std::vector<std::int16_t> sound;   // at wav_sample_rate
};

PreviewRun run_preview(Machine& machine, const PreviewSettings& settings, TerminalProgressBar& progress);
