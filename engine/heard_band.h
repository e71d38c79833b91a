#pragma once
// How the cartridge's sound is heard (common/heard_sound.h): the engine's
// clock, bins of an eighth of its sample period, and a low-pass at 3.4 kHz,
// just below the Nyquist frequency of its 7033 samples a second.
#include "engine_timing.h"
#include "heard_sound.h"

inline constexpr HeardBand engine_heard_band{static_cast<double>(msx_clock_hz), sample_period_tstates / 8.0, 3400.0};

// The same sound for listening (the preview's sound.wav and video, the
// player): bins of a quarter sample and a low-pass of 12 cutoff periods,
// some eight times cheaper, its transition (about 700 Hz wide) the only
// difference an ear could catch.
inline constexpr HeardBand engine_listening_band{static_cast<double>(msx_clock_hz), sample_period_tstates / 4.0, 3400.0,
                                                 12.0};
static_assert(engine_heard_band.cutoff_hz < engine_samples_per_second / 2);
