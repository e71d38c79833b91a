// A cartridge made the way a user makes one: make_demo_clip writes a clip
// (pictures and a WAV), trivox converts its sound, reelcart builds the image
// for each cartridge type; the engine then plays each image on the test
// machine. At the end every block the builder selected shows its last
// record's bytes, and every sample is the volume table entry of its byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "engine_run.h"
#include "temporary_folder.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

int run(const std::string& command) { return std::system(command.c_str()); }

struct TypeCase {
    const char* option;
    RomType type;
};

TEST(EndToEnd, PlaysTheCartridgesReelcartBuilds)
{
    const TemporaryFolder folder;
    const fs::path& dir = folder.path();
    const std::string in_dir = "cd '" + dir.string() + "' && ";
    ASSERT_EQ(run("'" MAKE_DEMO_CLIP "' '" + dir.string() + "' > /dev/null"), 0);
    ASSERT_EQ(run(in_dir + "'" TRIVOX "' convert clip.wav > /dev/null && mv clip.bin sound.bin"), 0);

    for (const TypeCase& c : {TypeCase{"16k", RomType::k16}, TypeCase{"8k", RomType::k8},
                              TypeCase{"8kkon", RomType::k8_kon}}) {
        SCOPED_TRACE(c.option);
        ASSERT_EQ(run(in_dir + "'" REELCART "' build --picture pictures/clip0000.s02 --first 0 --last 89 "
                               "--rate 30 --repeat 0 --mbit 4 --type " +
                      c.option + " > /dev/null"),
                  0);
        const std::vector<std::uint8_t> rom = read_file(dir / "reelcart.rom");
        ASSERT_EQ(rom.size(), 4u * 131072);

        // What the image asks for, read back from its header and records.
        const std::size_t unit = c.type == RomType::k16 ? 16384 : 8192;
        const std::size_t sound_start = rom[4] * unit + (rom[5] | rom[6] << 8) - 0x4000;
        const int frames = rom[7] | rom[8] << 8;
        Clip geometry;
        geometry.rows = rom[10];
        geometry.columns = rom[12];
        const int k = rom[14];
        ASSERT_GT(frames, 1);
        ASSERT_EQ(k, bitmap_bytes(geometry));
        std::map<int, std::array<std::uint8_t, 16>> last_bytes;
        std::size_t at = data_start(c.type);
        for (int f = 0; f < frames; ++f) {
            const std::size_t bitmap = at;
            at += k;
            for (int block = 0; block < 8 * k; ++block) {
                if (rom[bitmap + block / 8] & (0x80 >> (block % 8))) {
                    std::copy_n(rom.begin() + static_cast<std::ptrdiff_t>(at), 16, last_bytes[block].begin());
                    at += 16;
                }
            }
            ++at;  // duration
        }
        ASSERT_EQ(at, sound_start);

        MachineConfig config;
        config.rom_type = c.type;
        config.cartridge = rom;
        Machine machine(config);
        ASSERT_TRUE(run_to_playback(machine, c.type));
        const std::vector<EngineEvent> events = run_recording_events(machine, c.type, 8 * msx_clock_hz);
        ASSERT_TRUE(std::any_of(events.begin(), events.end(),
                                [](const EngineEvent& e) { return e.kind == EngineEvent::clip_end; }));

        const auto& vram = machine.vdp().vram();
        for (const auto& [block, bytes] : last_bytes) {
            const std::uint16_t address = block_vram_address(geometry, block);
            for (int i = 0; i < 8; ++i) {
                ASSERT_EQ(vram[address + i], bytes[i]) << "block " << block;
                ASSERT_EQ(vram[0x2000 + address + i], bytes[8 + i]) << "block " << block;
            }
        }

        const std::vector<Sample> samples = played_samples(machine.psg());
        ASSERT_GT(samples.size(), 7000u * 2);
        for (std::size_t n = 0; n < samples.size(); ++n) {
            const std::uint8_t s = rom[sound_start + n];
            ASSERT_EQ(samples[n].a, rom[16 + s]) << n;
            ASSERT_EQ(samples[n].b, rom[272 + s]) << n;
            ASSERT_EQ(samples[n].c, rom[528 + s]) << n;
        }
        EXPECT_EQ(machine.vdp().too_fast_count(), 0u);

        // The preview a user would run reports every record drawn, once (no repeat).
        ASSERT_EQ(run(in_dir + "'" REELCART "' preview reelcart.rom --type " + c.option +
                      " --seconds 8 --every 480 --out preview > preview.txt"),
                  0);
        const std::vector<std::uint8_t> report = read_file(dir / "preview.txt");
        const std::string text(report.begin(), report.end());
        EXPECT_NE(text.find("frames drawn: " + std::to_string(frames) + " "), std::string::npos) << text;
        EXPECT_NE(text.find("too-fast VRAM accesses (< 29 T-states apart): 0"), std::string::npos) << text;
    }
}

}  // namespace
