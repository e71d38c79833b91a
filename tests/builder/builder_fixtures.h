#pragma once
// Small fixtures for the builder's tests: a fresh working folder that the test
// runs in, picture pairs and sound files written by hand, and a message sink
// that remembers the one message.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "build_form.h"
#include "message_sink.h"
#include "rgb_picture.h"
#include "temporary_folder.h"
#include "test_files.h"

// A temporary folder that is the working folder while it lives, with the
// built-in palettes in place as in a freshly started program.
class WorkingFolder : public TemporaryFolder {
public:
    WorkingFolder();
};

struct CapturedMessage final : MessageSink {
    std::string text;
    MessageIcon icon = MessageIcon::none;
    int count = 0;
    void show_message(std::string_view message, MessageIcon message_icon) override
    {
        text = message;
        icon = message_icon;
        ++count;
    }
};

// run_build, then what every way out of a build leaves: exactly one message
// and an empty block pool. Returns what run_build returned.
bool run_build_and_check(const BuildForm& form, CapturedMessage& message);

// "sound.bin" of length bytes (value i mod 251 at i) and a 768-byte
// "psgtable.bin" (value i mod 256 at i).
void write_sound_files(std::int32_t sound_length);

// A BSAVE image whose every pattern byte is pattern and colour byte colour.
std::vector<std::uint8_t> uniform_s02(std::uint8_t pattern, std::uint8_t colour);

// A picture of one colour.
RgbPicture uniform_picture(int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// Writes pictures/p<NNNN>.s02 and .bmp for numbers first to last, all the same
// pair: the first is written, the rest are links to it.
void write_uniform_series(int first, int last, const std::vector<std::uint8_t>& s02, const RgbPicture& bitmap);

// The dialog's defaults with the series above picked.
BuildFormValues series_form(int first, int last);

std::int32_t read_u16(const std::vector<std::uint8_t>& bytes, std::size_t at);
