// Writes the starting corpora of the fuzz targets, made from the fixtures
// the tests use, so that no binary seed is kept in the repository:
//   make_fuzz_seeds <folder>
// makes <folder>/<target>/ for each target and fills it with a few inputs.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "builder_fixtures.h"
#include "clip_cartridge.h"
#include "demo_scene.h"
#include "machine_fixture.h"
#include "picture_pair_writer.h"
#include "probe_ascii.h"
#include "probe_konami.h"
#include "wav_bytes.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

class Corpus {
public:
    Corpus(const fs::path& root, const char* target) : folder_(root / target) { fs::create_directories(folder_); }
    void add(const std::string& name, const Bytes& bytes) const
    {
        std::ofstream out(folder_ / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + (folder_ / name).string());
    }
    void add(const std::string& name, const std::string& text) const { add(name, Bytes(text.begin(), text.end())); }

private:
    fs::path folder_;
};

void wav_seeds(const Corpus& corpus)
{
    using namespace wav_bytes;
    const Bytes frames = sixteen_bit({0, 1000, -1000, 32767, -32768, 12, -12, 7});
    corpus.add("mono8.wav", make_wav(1, 8, 8000, {0, 128, 255, 17, 200}));
    corpus.add("mono16.wav", make_wav(1, 16, 7120, frames));
    corpus.add("stereo8.wav", make_wav(2, 8, 22050, {0, 0, 255, 255, 128, 128}));
    corpus.add("stereo16.wav", make_wav(2, 16, 96000, frames));
    corpus.add("float.wav", make_wav(1, 32, 44100, frames, 3));
    Bytes too_long = make_wav(1, 16, 8000, frames);
    too_long[40] = 0xFF;  // the data chunk's declared length
    corpus.add("data_too_long.wav", too_long);
    // A list chunk between the format and the data, and an odd-sized chunk
    // with its pad byte.
    Bytes listed;
    put_id(listed, "RIFF");
    put(listed, 0, 4);
    put_id(listed, "WAVE");
    put_chunk(listed, "fmt ", format_body(1, 2, 11025, 16));
    put_chunk(listed, "LIST", {'I', 'N', 'F', 'O', 'a', 'b', 'c'});
    listed.push_back(0);
    put_chunk(listed, "data", frames);
    corpus.add("list_and_pad.wav", listed);
}

void picture_seeds(const Corpus& corpus)
{
    // Two bytes of .s02 length, the .s02 image, then the .bmp image.
    const auto pair = [](const Bytes& s02, const Bytes& bmp) {
        Bytes input{static_cast<std::uint8_t>(s02.size() & 0xFF), static_cast<std::uint8_t>(s02.size() >> 8)};
        input.insert(input.end(), s02.begin(), s02.end());
        input.insert(input.end(), bmp.begin(), bmp.end());
        return input;
    };
    const Bytes uniform = uniform_s02(0xF0, 0x4F);
    corpus.add("uniform_16x8", pair(uniform, bitmap_image(uniform_picture(16, 8, 10, 200, 30))));
    corpus.add("uniform_40x101", pair(uniform, bitmap_image(uniform_picture(40, 101, 255, 0, 0))));
    RgbPicture demo(64, 48);
    render_demo_frame(3, demo);
    corpus.add("demo_64x48", pair(screen2_image(demo), bitmap_image(demo)));
    RgbPicture full(256, 192);
    render_demo_frame(10, full);
    corpus.add("demo_256x192", pair(screen2_image(full), bitmap_image(full)));
    Bytes short_s02(uniform.begin(), uniform.begin() + 8000);
    corpus.add("short_s02", pair(short_s02, bitmap_image(uniform_picture(16, 8, 1, 2, 3))));
}

void configuration_seeds(const Corpus& corpus)
{
    std::string numbers;
    for (int j = 0; j < 48; ++j) numbers += std::to_string(j % 8) + (j % 3 == 2 ? "\n" : " ");
    std::string forty_seven;
    for (int j = 0; j < 47; ++j) forty_seven += std::to_string(j % 8) + " ";
    corpus.add("both.txt", "* MSX1 palette\n" + numbers + "* MSX2 palette\n" + numbers);
    corpus.add("msx2_only.txt", "; colours\r\n* MSX2 palette\r\n" + numbers);
    corpus.add("short_section.txt", "* MSX1 palette\n" + forty_seven + "\n* MSX2 palette\n" + numbers);
    corpus.add("star_after_digit.txt", "* MSX1 palette\n" + forty_seven + "* MSX2 palette\n" + numbers);
    corpus.add("fractions.txt", "* MSX1 palette 1.5, -3, 4294967296 99999999999 // comment 7\n" + numbers);
    corpus.add("empty.txt", std::string());
}

void rom_seeds(const Corpus& corpus)
{
    const char* names[] = {"clip_16k.rom", "clip_8k.rom", "clip_8kkon.rom"};
    for (RomType type : {RomType::k16, RomType::k8, RomType::k8_kon}) {
        Clip clip;
        clip.type = type;
        clip.rom_size = 32768;
        clip.columns = 4;
        clip.rows = 3;
        for (int f = 0; f < 4; ++f) clip.frames.push_back({{f, f + 4, 11 - f}, 1});
        clip.sound = test_sound(8000);
        corpus.add(names[static_cast<int>(type)], build_cartridge(clip));
    }
    corpus.add("probe_ascii.rom", make_cartridge(probe_ascii::bytes, 0x8000));
    corpus.add("probe_konami.rom", make_cartridge(probe_konami::bytes, 0x8000));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds <folder>\n");
        return 2;
    }
    try {
        const fs::path root = argv[1];
        wav_seeds(Corpus(root, "fuzz_wav_reader"));
        picture_seeds(Corpus(root, "fuzz_picture_pair"));
        configuration_seeds(Corpus(root, "fuzz_configuration"));
        rom_seeds(Corpus(root, "fuzz_msx_rom"));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_fuzz_seeds: %s\n", error.what());
        return 1;
    }
    return 0;
}
