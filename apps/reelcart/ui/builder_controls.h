/*
 * Describes the builder window as constant data: a set of ids, the dialog's size and one table row
 * per control. The dialog makes its widgets by looping over the table and later finds them again
 * by id, so an id is the only link between a row and the code that uses it. Labels and frames are
 * not looked up and carry -1.
 */
#pragma once
// The builder dialog's controls, ids and places (dialog units), in reading
// order from the top. "８Ｋ kon" starts three units further left than its
// neighbours' spacing would put it: with the Japanese face its text needs
// that room to stay inside the "ROM TYPE" frame.
#include <array>

#include "dialog_controls.h"

namespace builder_id {
// Numbers do not follow the reading order: image_error is 1021 but stands beside last_number,
// 1002. Each id must stay distinct, and the radio ids must not be -1, because they also serve as
// button group ids and QButtonGroup reports -1 when nothing is checked.
enum : int {
    picture_path = 1000,
    first_number = 1001,
    last_number = 1002,
    picture_rate = 1003,
    frame_ticks = 1004,
    repeat_ticks = 1005,
    browse = 1006,
    create = 1007,
    // The namespace keeps this name apart from the C library's exit.
    exit = 1008,
    mbit_1 = 1009,
    mbit_2 = 1010,
    mbit_4 = 1011,
    mbit_8 = 1012,
    mbit_16 = 1013,
    mbit_32 = 1014,
    psg_standard = 1015,
    psg_20 = 1016,
    psg_50 = 1017,
    draw_standard = 1018,
    draw_3 = 1019,
    draw_10 = 1020,
    image_error = 1021,
    type_16k = 1022,
    type_8k = 1023,
    type_8k_kon = 1024,
    msx2 = 1025,
    fastest = 1026,
    vdp_wait = 1027,
    colour_compat = 1028,
};
}  // namespace builder_id

// Dialog size in dialog units.
inline constexpr int builder_dialog_width = 171;
// The lowest row, the two large buttons, ends at 305 + 30 = 335, which leaves 20 units below it.
inline constexpr int builder_dialog_height = 355;

// A row gives kind, id, text, x, y, width and height. Frames come before their radios because Qt
// stacks later siblings on top. Radio positions are relative to the dialog, not to the frame. The
// size must match the rows: one too many does not compile, one too few leaves an empty entry at
// the end.
inline constexpr std::array<ControlSpec, 40> builder_controls{{
    {ControlKind::label, -1, "S02 ファイル", 20, 10, 100, 8},
    {ControlKind::edit, builder_id::picture_path, "", 20, 20, 90, 20},
    {ControlKind::push_button, builder_id::browse, "参照", 120, 20, 35, 20},
    {ControlKind::label, -1, "開始番号", 20, 50, 40, 8},
    {ControlKind::label, -1, "終了番号", 70, 50, 40, 8},
    {ControlKind::label, -1, "画像誤差", 120, 50, 40, 8},
    {ControlKind::edit, builder_id::first_number, "", 20, 60, 35, 14},
    {ControlKind::edit, builder_id::last_number, "", 70, 60, 35, 14},
    {ControlKind::edit, builder_id::image_error, "", 120, 60, 35, 14},
    {ControlKind::label, -1, "動画フレーム", 20, 80, 40, 8},
    {ControlKind::label, -1, "コマ数(1/60)", 70, 80, 40, 8},
    {ControlKind::label, -1, "繰返し再生", 120, 80, 40, 8},
    {ControlKind::edit, builder_id::picture_rate, "", 20, 90, 35, 14},
    {ControlKind::edit, builder_id::frame_ticks, "", 70, 90, 35, 14},
    {ControlKind::edit, builder_id::repeat_ticks, "", 120, 90, 35, 14},
    {ControlKind::group_box, -1, "ROM TYPE", 20, 115, 130, 30},
    {ControlKind::radio, builder_id::type_16k, "１６Ｋ", 30, 127, 30, 10},
    {ControlKind::radio, builder_id::type_8k, "８Ｋ", 70, 127, 35, 10},
    {ControlKind::radio, builder_id::type_8k_kon, "８Ｋ kon", 107, 127, 38, 10},
    {ControlKind::group_box, -1, "ROM容量", 20, 155, 130, 40},
    {ControlKind::radio, builder_id::mbit_1, "1Mbit", 30, 165, 35, 10},
    {ControlKind::radio, builder_id::mbit_2, "2Mbit", 70, 165, 35, 10},
    {ControlKind::radio, builder_id::mbit_4, "4Mbit", 110, 165, 35, 10},
    {ControlKind::radio, builder_id::mbit_8, "8Mbit", 30, 180, 35, 10},
    {ControlKind::radio, builder_id::mbit_16, "16Mbit", 70, 180, 35, 10},
    {ControlKind::radio, builder_id::mbit_32, "32Mbit", 110, 180, 35, 10},
    {ControlKind::group_box, -1, "PSGバッファ", 20, 205, 130, 30},
    {ControlKind::radio, builder_id::psg_standard, "標準", 30, 217, 35, 10},
    {ControlKind::radio, builder_id::psg_20, "２割増", 70, 217, 35, 10},
    {ControlKind::radio, builder_id::psg_50, "５割増", 110, 217, 35, 10},
    {ControlKind::group_box, -1, "画像描画時間補整", 20, 245, 130, 30},
    {ControlKind::radio, builder_id::draw_standard, "標準", 30, 257, 35, 10},
    {ControlKind::radio, builder_id::draw_3, "３分増", 70, 257, 35, 10},
    {ControlKind::radio, builder_id::draw_10, "１割増", 110, 257, 35, 10},
    {ControlKind::check_box, builder_id::msx2, "MSX2", 10, 285, 35, 10},
    {ControlKind::check_box, builder_id::colour_compat, "色互換", 47, 285, 35, 10},
    {ControlKind::check_box, builder_id::fastest, "最高速", 84, 285, 35, 10},
    {ControlKind::check_box, builder_id::vdp_wait, "VDP wait", 121, 285, 40, 10},
    {ControlKind::push_button, builder_id::create, "作成", 20, 305, 45, 30},
    {ControlKind::push_button, builder_id::exit, "終了", 100, 305, 50, 30},
}};
