#pragma once
// What the build reads from the builder dialog: the edit texts as typed and
// the state of the radio groups and check boxes. The dialog and the command
// line both implement it; the build never sees a toolkit.
#include <string>

#include "engine_variant.h"
#include "rom_type.h"

enum class BuildEdit {
    picture_path,   // "S02 ファイル"
    first_number,   // "開始番号"
    last_number,    // "終了番号"
    image_error,    // "画像誤差"
    picture_rate,   // "動画フレーム"
    frame_ticks,    // "コマ数(1/60)"
    repeat_ticks,   // "繰返し再生"
};

enum class BuildCheck { msx2, colour_compat, fastest, vdp_wait };

// How the frame loop chooses the blocks each frame redraws. The dialog and
// `reelcart build` always take the exact rule, whose bytes are fixed.
enum class BlockChoice {
    exact,
    // Spreads the image's room over the whole clip, redraws first the blocks
    // whose redraw the viewer would notice most, and takes each block from
    // the picture due while it is on screen.
    paced,
};

// The engine a cartridge so built carries: make's for the paced choice.
constexpr EngineVariant engine_for(BlockChoice choice)
{
    return choice == BlockChoice::paced ? EngineVariant::make : EngineVariant::standard;
}

class BuildForm {
public:
    virtual ~BuildForm() = default;
    virtual std::string edit_text(BuildEdit edit) const = 0;
    virtual RomType rom_type() const = 0;            // "ROM TYPE"
    virtual int rom_mbit() const = 0;                // "ROM容量": 1, 2, 4, 8, 16, 32
    virtual double psg_buffer_factor() const = 0;    // "PSGバッファ": 1.0, 1.2, 1.5
    virtual double draw_time_factor() const = 0;     // "画像描画時間補整": 1.0, 1.03, 1.1
    virtual bool checked(BuildCheck box) const = 0;
    // Not a control of the dialog: only programs that make the whole
    // cartridge themselves ask for another rule.
    virtual BlockChoice block_choice() const { return BlockChoice::exact; }
};

// make's records may follow each other this many ticks apart at the least,
// and it takes 60 / make_frame_ticks pictures a second: the paced choice
// takes from each picture only the blocks worth a redraw, and a moving
// screen comes nearer its source the more often it may.
inline constexpr int make_frame_ticks = 3;

// The dialog's defaults, for the command line and for tests to start from.
struct BuildFormValues final : BuildForm {
    std::string picture_path;
    std::string first_number = "0";
    std::string last_number = "0";
    std::string image_error = "0.05";
    std::string picture_rate = "30";
    std::string frame_ticks = "6";
    std::string repeat_ticks = "240";
    RomType type = RomType::k16;
    int mbit = 8;
    double psg_buffer = 1.0;
    double draw_time = 1.0;
    bool msx2 = false;
    bool colour_compat = false;
    bool fastest = false;
    bool vdp_wait = true;
    BlockChoice choice = BlockChoice::exact;

    std::string edit_text(BuildEdit edit) const override
    {
        switch (edit) {
        case BuildEdit::picture_path: return picture_path;
        case BuildEdit::first_number: return first_number;
        case BuildEdit::last_number: return last_number;
        case BuildEdit::image_error: return image_error;
        case BuildEdit::picture_rate: return picture_rate;
        case BuildEdit::frame_ticks: return frame_ticks;
        case BuildEdit::repeat_ticks: return repeat_ticks;
        }
        return {};
    }
    RomType rom_type() const override { return type; }
    int rom_mbit() const override { return mbit; }
    double psg_buffer_factor() const override { return psg_buffer; }
    double draw_time_factor() const override { return draw_time; }
    bool checked(BuildCheck box) const override
    {
        switch (box) {
        case BuildCheck::msx2: return msx2;
        case BuildCheck::colour_compat: return colour_compat;
        case BuildCheck::fastest: return fastest;
        case BuildCheck::vdp_wait: return vdp_wait;
        }
        return false;
    }
    BlockChoice block_choice() const override { return choice; }
};
