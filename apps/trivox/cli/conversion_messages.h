#pragma once
// The English texts of trivox convert: why a WAV was refused, what was read
// otherwise than the dialog reads it, and whether its sample rate suits the
// engine.
#include <cstdint>
#include <string>

#include "wav_reader.h"

std::string wav_fault_text(const WavContents& wav);

// Empty when the rate is close enough to the engine's 7033 Hz; otherwise
// how much too fast or too slow the sound will play.
std::string sample_rate_warning(std::uint32_t sample_rate);
