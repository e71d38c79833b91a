#pragma once
// A stand-in for make's chain behind the make window: it reports three
// stages and hands back the cartridge it was given, without any work. A
// video whose name holds "broken" cannot be read; any other is a 1280 x 720
// clip of 75 s with sound.
#include <atomic>
#include <string>

#include "make_window_start.h"

struct StandInChain {
    std::atomic<bool> wait_for_cancel{false};  // the first stage runs until cancelled
    MakeWindowChoices asked;                   // the choices the window made with
};

// The window's start over chain, ending with rom (its folder the work folder).
MakeWindowStart stand_in_start(StandInChain& chain, const std::string& rom);
