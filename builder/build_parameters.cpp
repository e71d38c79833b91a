#include "build_parameters.h"

#include "edit_text_parsing.h"

void read_number_fields(const BuildForm& form, BuildParameters& parameters)
{
    parameters.first_number = parse_integer_text(form.edit_text(BuildEdit::first_number));
    parameters.last_number = parse_integer_text(form.edit_text(BuildEdit::last_number));
    parameters.picture_rate = parse_real_text(form.edit_text(BuildEdit::picture_rate));
    parameters.image_error = parse_real_text(form.edit_text(BuildEdit::image_error));
    parameters.frame_ticks = parse_integer_text(form.edit_text(BuildEdit::frame_ticks));
    parameters.repeat_ticks = parse_integer_text(form.edit_text(BuildEdit::repeat_ticks));
}

std::string validate_number_fields(const BuildParameters& p)
{
    if (p.first_number < 0 || p.first_number > 9999) return "開始番号が範囲外です";
    if (p.last_number < 0 || p.last_number > 9999) return "終了番号が範囲外です";
    if (p.first_number > p.last_number) return "開始番号・終了番号の設定が間違っています";
    // Written as "not inside" so that a rate that is not a number fails too.
    if (!(p.picture_rate >= 6.0 && p.picture_rate <= 60.0)) return "動画フレームレートが範囲外です";
    if (!(p.image_error >= 0.0 && p.image_error <= 9999.0)) return "画像誤差が範囲外です";
    if (p.frame_ticks < 1 || p.frame_ticks > 1800) return "コマ数（1/60秒単位）が範囲外です";
    if (p.repeat_ticks < 0 || p.repeat_ticks > 255)
        return "繰り返し再生時間が範囲外です（0:無 ～ 255）1/60秒単位";
    return {};
}

std::string read_picture_path(const BuildForm& form, BuildParameters& parameters)
{
    std::string path = form.edit_text(BuildEdit::picture_path);
    // Only single-byte blanks go; the bytes of a double-byte character
    // (the full-width space included) are never blanks.
    while (!path.empty() && is_single_byte_blank(path.back())) path.pop_back();
    parameters.picture_path = path;
    std::string suffix = path.size() > 4 ? path.substr(path.size() - 4) : path;
    for (char& c : suffix)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (suffix != ".s02") return "S02ファイルを指定して下さい";
    return {};
}

void read_choices(const BuildForm& form, BuildParameters& parameters)
{
    parameters.rom_type = form.rom_type();
    parameters.rom_mbit = form.rom_mbit();
    if (parameters.rom_type != RomType::k16 && parameters.rom_mbit > 16) parameters.rom_mbit = 16;
    parameters.psg_buffer_factor = form.psg_buffer_factor();
    parameters.draw_time_factor = form.draw_time_factor();
    parameters.msx2 = form.checked(BuildCheck::msx2);
    parameters.fastest = form.checked(BuildCheck::fastest);
    parameters.vdp_wait = form.checked(BuildCheck::vdp_wait);
    parameters.colour_compat = form.checked(BuildCheck::colour_compat);
    parameters.block_choice = form.block_choice();
}
