#pragma once
// The values of one build, read from the dialog when the create button is
// pressed; they stay fixed while the build runs.
#include <cstdint>
#include <string>

#include "build_form.h"
#include "rom_type.h"

struct BuildParameters {
    std::string picture_path;  // trailing single-byte blanks removed
    std::int32_t first_number = 0;
    std::int32_t last_number = 0;
    double picture_rate = 0.0;  // pictures per second of the series
    double image_error = 0.0;
    std::int32_t frame_ticks = 0;   // 1/60 s
    std::int32_t repeat_ticks = 0;  // 1/60 s, 0 = play once
    RomType rom_type = RomType::k16;
    int rom_mbit = 8;  // 16 at most for the 8K types
    double psg_buffer_factor = 1.0;
    double draw_time_factor = 1.0;
    bool msx2 = false;
    bool fastest = false;
    bool vdp_wait = true;
    bool colour_compat = false;
    BlockChoice block_choice = BlockChoice::exact;
};

// Parses the six numeric edit boxes.
void read_number_fields(const BuildForm& form, BuildParameters& parameters);

// The range tests in their fixed order; the first failure's message, or "".
std::string validate_number_fields(const BuildParameters& parameters);

// Reads the picture path, strips trailing blanks and checks the ".s02" suffix;
// the message, or "".
std::string read_picture_path(const BuildForm& form, BuildParameters& parameters);

// The radio groups and check boxes; a larger ROM than the 8K mappers reach is
// lowered to 16 Mbit.
void read_choices(const BuildForm& form, BuildParameters& parameters);
