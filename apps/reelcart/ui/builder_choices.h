#pragma once
// What each radio button and edit box of the builder dialog stands for. The
// dialog sets its defaults through these tables and the form reads the
// build parameters through them, so the two cannot disagree.
#include <array>

#include "build_form.h"
#include "builder_controls.h"
#include "rom_type.h"

template <typename Value>
struct RadioChoice {
    int id;
    Value value;
};

inline constexpr std::array<RadioChoice<RomType>, 3> rom_type_choices{{
    {builder_id::type_16k, RomType::k16},
    {builder_id::type_8k, RomType::k8},
    {builder_id::type_8k_kon, RomType::k8_kon},
}};

inline constexpr std::array<RadioChoice<int>, 6> rom_mbit_choices{{
    {builder_id::mbit_1, 1},
    {builder_id::mbit_2, 2},
    {builder_id::mbit_4, 4},
    {builder_id::mbit_8, 8},
    {builder_id::mbit_16, 16},
    {builder_id::mbit_32, 32},
}};

inline constexpr std::array<RadioChoice<double>, 3> psg_buffer_choices{{
    {builder_id::psg_standard, 1.0},
    {builder_id::psg_20, 1.2},
    {builder_id::psg_50, 1.5},
}};

inline constexpr std::array<RadioChoice<double>, 3> draw_time_choices{{
    {builder_id::draw_standard, 1.0},
    {builder_id::draw_3, 1.03},
    {builder_id::draw_10, 1.1},
}};

inline constexpr std::array<RadioChoice<BuildEdit>, 7> edit_choices{{
    {builder_id::picture_path, BuildEdit::picture_path},
    {builder_id::first_number, BuildEdit::first_number},
    {builder_id::last_number, BuildEdit::last_number},
    {builder_id::image_error, BuildEdit::image_error},
    {builder_id::picture_rate, BuildEdit::picture_rate},
    {builder_id::frame_ticks, BuildEdit::frame_ticks},
    {builder_id::repeat_ticks, BuildEdit::repeat_ticks},
}};

inline constexpr std::array<RadioChoice<BuildCheck>, 4> check_choices{{
    {builder_id::msx2, BuildCheck::msx2},
    {builder_id::colour_compat, BuildCheck::colour_compat},
    {builder_id::fastest, BuildCheck::fastest},
    {builder_id::vdp_wait, BuildCheck::vdp_wait},
}};
