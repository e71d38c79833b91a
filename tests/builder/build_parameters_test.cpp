#include "build_parameters.h"

#include <gtest/gtest.h>

namespace {

std::string validate(const BuildFormValues& form)
{
    BuildParameters parameters;
    read_number_fields(form, parameters);
    return validate_number_fields(parameters);
}

}  // namespace

TEST(ValidateNumberFields, MessagesInTableOrder)
{
    const struct {
        const char* first;
        const char* last;
        const char* rate;
        const char* error;
        const char* ticks;
        const char* repeat;
        const char* message;
    } cases[] = {
        {"0", "0", "30", "0.05", "6", "240", ""},
        {"-1", "0", "100", "0.05", "6", "240", "開始番号が範囲外です"},  // only the first failure shows
        {"10000", "0", "30", "0.05", "6", "240", "開始番号が範囲外です"},
        {"0", "10000", "30", "0.05", "6", "240", "終了番号が範囲外です"},
        {"0", "-1", "30", "0.05", "6", "240", "終了番号が範囲外です"},
        {"5", "4", "30", "0.05", "6", "240", "開始番号・終了番号の設定が間違っています"},
        {"9999", "9999", "6", "0.05", "6", "240", ""},
        {"0", "0", "5.99", "0.05", "6", "240", "動画フレームレートが範囲外です"},
        {"0", "0", "60.01", "0.05", "6", "240", "動画フレームレートが範囲外です"},
        {"0", "0", "60", "9999", "1800", "255", ""},
        {"0", "0", "30", "", "6", "0", ""},  // an empty image error reads as 0
        {"0", "0", "30", "-0.01", "6", "240", "画像誤差が範囲外です"},
        {"0", "0", "30", "9999.5", "6", "240", "画像誤差が範囲外です"},
        {"0", "0", "30", "0.05", "", "240", "コマ数（1/60秒単位）が範囲外です"},
        {"0", "0", "30", "0.05", "1801", "240", "コマ数（1/60秒単位）が範囲外です"},
        {"0", "0", "30", "0.05", "6", "256", "繰り返し再生時間が範囲外です（0:無 ～ 255）1/60秒単位"},
        {"0", "0", "30", "0.05", "6", "-1", "繰り返し再生時間が範囲外です（0:無 ～ 255）1/60秒単位"},
        {"0", "0", "30", "0.05", "6", "4294967296", "繰り返し再生時間が範囲外です（0:無 ～ 255）1/60秒単位"},
    };
    for (const auto& c : cases) {
        BuildFormValues form;
        form.first_number = c.first;
        form.last_number = c.last;
        form.picture_rate = c.rate;
        form.image_error = c.error;
        form.frame_ticks = c.ticks;
        form.repeat_ticks = c.repeat;
        EXPECT_EQ(validate(form), c.message) << c.first << ' ' << c.last << ' ' << c.rate << ' ' << c.error << ' '
                                             << c.ticks << ' ' << c.repeat;
    }
}

TEST(ReadPicturePath, SuffixTestAndTrailingBlanks)
{
    const struct {
        const char* text;
        const char* kept;
        bool accepted;
    } cases[] = {
        {"clip/take0001.s02", "clip/take0001.s02", true},
        {"clip/TAKE0001.S02", "clip/TAKE0001.S02", true},
        {"clip/take0001.s02  \t\r\n", "clip/take0001.s02", true},
        {"clip/take0001.s0", "clip/take0001.s0", false},
        {"clip/take0001.bmp", "clip/take0001.bmp", false},
        {".s02", ".s02", true},
        {"s02", "s02", false},
        {"", "", false},
        {"clip/take0001.s02\xE3\x80\x80", "clip/take0001.s02\xE3\x80\x80", false},  // full-width space stays
    };
    for (const auto& c : cases) {
        BuildFormValues form;
        form.picture_path = c.text;
        BuildParameters parameters;
        const std::string message = read_picture_path(form, parameters);
        EXPECT_EQ(parameters.picture_path, c.kept);
        EXPECT_EQ(message, c.accepted ? "" : "S02ファイルを指定して下さい") << c.text;
    }
}

TEST(ReadChoices, EightKilobyteTypesStopAtSixteenMegabit)
{
    const struct {
        RomType type;
        int chosen;
        int used;
    } cases[] = {
        {RomType::k16, 32, 32}, {RomType::k8, 32, 16}, {RomType::k8_kon, 32, 16}, {RomType::k8, 16, 16},
        {RomType::k8_kon, 1, 1},
    };
    for (const auto& c : cases) {
        BuildFormValues form;
        form.type = c.type;
        form.mbit = c.chosen;
        BuildParameters parameters;
        read_choices(form, parameters);
        EXPECT_EQ(parameters.rom_mbit, c.used);
    }
}
