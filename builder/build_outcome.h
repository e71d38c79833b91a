#pragma once
// What a build ended with, for each program to word as it likes: the
// image's figures, or the fault that stopped it before an image was written.
#include <cstdint>
#include <string>

#include "fault.h"
#include "message_sink.h"

struct BuildOutcome {
    Fault fault;                           // failed(): no image was written
    MessageIcon icon = MessageIcon::none;  // of the dialog's message for the fault
    std::int64_t used_bytes = 0;           // data start + frame stream + sound
    bool fits = true;  // false: the clip stops at the last frame that fitted ("data over")
    std::int32_t frames = 0;               // frame records
    std::int32_t selection_frames = 0;     // frames in which blocks were chosen
    std::int32_t output_clock = 0;         // ticks the clip plays
    int rom_mbit = 0;                      // the size the image was built at

    bool written() const { return !fault.failed(); }
    double seconds() const { return output_clock / 60.0; }
};

// The dialog's one closing message: the summary, or the fault's text.
std::string closing_message(const BuildOutcome& outcome);
