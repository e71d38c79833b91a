#pragma once
// The palette make's pictures are chosen for, which is the palette its
// builds read: the build's own table (MSX1, or MSX2 with --msx2) as the work
// folder's reelcart_config.txt leaves it. With --msx2 the file's
// "* MSX2 palette" section is written with 15 colours chosen for the clip,
// unless the file already holds one and no new choice was asked for: a
// palette edited by hand is kept and used.
#include <string>

#include "make_steps.h"
#include "media_functions.h"

inline constexpr const char* configuration_file_name = "reelcart_config.txt";

// Sets pictures.quantiser.palette and result.palette; false (with the
// failure in result) when the file cannot be read as the build reads it or
// cannot be written.
bool settle_palette(const MakeSettings& settings, const MediaFunctions& media, SeriesSettings& pictures,
                    MakeResult& result, MakeReporter& reporter);
