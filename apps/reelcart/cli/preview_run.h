#pragma once
// A preview's run: the booted machine is clocked tick by tick (one frame of
// the video signal), a picture is written every few ticks and the sound of
// the PSG's volume registers is gathered, while the engine's frame counters
// tell how many frames it drew. Then the sound goes to FOLDER/sound.wav, a
// picture a second to FOLDER/contact.png, and, when asked, every tick with its
// sound to a video file (H.264 and AAC through the media module).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "machine.h"

struct PreviewSettings {
    double seconds = 10.0;  // from power-on, rounded up to whole ticks
    int every = 60;         // ticks between pictures
    std::string folder;
    std::string video_name;  // "NAME.mp4" in the folder; empty: no video
    int video_scale = 2;         // whole multiples; even, so that colour is not blurred
    std::string progress_label = "running";  // of the bar on a terminal
    // Asked after every tick; true stops the run (Ctrl-C, say).
    std::function<bool()> stop_requested;
};

struct PreviewRun {
    bool stopped = false;     // stop_requested said so; nothing more was written
    std::string failed_file;  // a file that could not be written, if one
    std::string failure;      // what is wrong with it
    std::uint64_t ticks = 0;
    int pictures = 0;
    std::uint64_t frames_drawn = 0;
    std::uint64_t ticks_with_vram_writes = 0;
    std::uint64_t samples_played = 0;  // channel A volume writes, one per sample
    std::vector<std::int16_t> sound;   // at preview_sound_rate
    std::string video_path;            // the video written, if one
    int video_width = 0;
    int video_height = 0;
};

// "FOLDER/contact.png"
std::string contact_sheet_path(const std::string& folder);

// Clears the folder of an earlier run's pictures first (creating it when
// missing), so call it only with a cartridge known to be good.
PreviewRun run_preview(Machine& machine, const PreviewSettings& settings);
