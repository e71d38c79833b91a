#pragma once
// Sound and pictures in step, as a viewer judges it: a clip whose screen
// turns white while a 1 kHz beep sounds, every few seconds, and the moments
// the test machine shows and plays each event: when half the picture is
// white, and when the beep has reached half its level.
#include <cstdint>
#include <string>
#include <vector>

#include "rom_type.h"

struct EventClip {
    double seconds = 60.0;  // the clip's length
    double first = 2.0;     // the first event, seconds into the clip
    double period = 5.0;    // between events
    double length = 0.4;    // of each flash and beep
    bool moving = false;    // a small grey square crosses the screen all the while
};

// The clip as a 4:3 H.264 video file, with its beeps in AAC unless
// with_sound is false; "" or what went wrong.
std::string write_event_clip(const std::string& path, const EventClip& clip, bool with_sound = true);

struct EventTimes {
    std::vector<double> flashes;  // seconds of the machine's time, one per event seen
    std::vector<double> beeps;
};

// Plays the cartridge on an MSX1 at hz for the clip's length and a little
// more, and finds each event's two moments.
EventTimes play_events(const std::vector<std::uint8_t>& rom, RomType type, int hz, double seconds);

// For each flash, the beep nearest it less the flash, in seconds.
std::vector<double> beep_offsets(const EventTimes& times);

// How late the engine begins each record's drawing after the tick it is due
// at, over seconds of playback on an MSX1 at hz.
struct RecordLateness {
    int records = 0;
    int late = 0;         // begun a tick or more after their tick
    int worst_ticks = 0;
};
RecordLateness record_lateness(const std::vector<std::uint8_t>& rom, RomType type, int hz, double seconds);
