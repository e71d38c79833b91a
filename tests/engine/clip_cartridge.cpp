#include "clip_cartridge.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "engine_images.h"

std::array<std::uint8_t, 768> distinct_volume_table()
{
    std::array<std::uint8_t, 768> table{};
    for (int n = 0; n < 256; ++n) {
        table[n] = static_cast<std::uint8_t>(n & 15);
        table[256 + n] = static_cast<std::uint8_t>(n >> 4);
        table[512 + n] = static_cast<std::uint8_t>((n * 7 + 3) & 15);
    }
    return table;
}

int sound_byte_of(std::uint8_t a, std::uint8_t b, std::uint8_t c)
{
    const int n = (b & 15) << 4 | (a & 15);
    return ((n * 7 + 3) & 15) == c ? n : -1;
}

std::array<std::uint8_t, 16> block_bytes(int frame, int block)
{
    std::array<std::uint8_t, 16> bytes{};
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<std::uint8_t>(frame * 37 + block * 11 + i * 59 + 1);
    return bytes;
}

std::uint8_t run_byte(int frame, int run, int n)
{
    return static_cast<std::uint8_t>(frame * 13 + run * 101 + n * 7 + 5);
}

std::size_t data_start(RomType type, EngineVariant engine)
{
    return (type == RomType::k16 ? 2646 : 2660) + (engine == EngineVariant::make ? 512 : 0);
}

int bitmap_bytes(const Clip& clip) { return (clip.columns * clip.rows + 7) / 8; }

std::uint8_t first_row_address(const Clip& clip) { return static_cast<std::uint8_t>((24 - clip.rows) / 2 + 0x40); }

std::uint8_t first_column_address(const Clip& clip)
{
    return static_cast<std::uint8_t>(((32 - clip.columns) >> 1) * 8);
}

std::uint16_t block_vram_address(const Clip& clip, int block)
{
    const int row = first_row_address(clip) - 0x40 + block / clip.columns;
    const int column = first_column_address(clip) / 8 + block % clip.columns;
    return static_cast<std::uint16_t>(row * 256 + column * 8);
}

namespace {

std::uint8_t refill_steps(const Clip& clip, std::size_t frame)
{
    const int own = frame < clip.frames.size() ? clip.frames[frame].refill : 0;
    return static_cast<std::uint8_t>(own > 0 ? own : clip.buffer_units);
}

}  // namespace

std::vector<std::uint8_t> frame_stream(const Clip& clip)
{
    std::vector<std::uint8_t> stream;
    const int k = bitmap_bytes(clip);
    for (std::size_t f = 0; f < clip.frames.size(); ++f) {
        const ClipFrame& frame = clip.frames[f];
        if (clip.engine == EngineVariant::make) {
            // Each changed block with its VRAM address, then the runs (or
            // the runs first).
            const auto blocks = [&] {
                for (int block : frame.changed) {
                    const std::uint16_t address = block_vram_address(clip, block) | 0x4000;
                    stream.push_back(0xFF);
                    stream.push_back(static_cast<std::uint8_t>(address & 0xFF));
                    stream.push_back(static_cast<std::uint8_t>(address >> 8));
                    const auto bytes = block_bytes(static_cast<int>(f), block);
                    stream.insert(stream.end(), bytes.begin(), bytes.end());
                }
            };
            if (!frame.runs_first) blocks();
            for (std::size_t r = 0; r < frame.runs.size(); ++r) {
                const ClipRun& run = frame.runs[r];
                const std::uint16_t address = run.address | 0x4000;
                stream.push_back(static_cast<std::uint8_t>(run.m));
                stream.push_back(static_cast<std::uint8_t>(address & 0xFF));
                stream.push_back(static_cast<std::uint8_t>(address >> 8));
                for (int i = 0; i < 11 * run.m + 8; ++i)
                    stream.push_back(run_byte(static_cast<int>(f), static_cast<int>(r), i));
            }
            if (frame.runs_first) blocks();
            stream.push_back(0);  // no more items
        } else {
            const std::size_t bitmap = stream.size();
            stream.resize(stream.size() + k, 0);
            for (int block : frame.changed)
                stream[bitmap + block / 8] |= static_cast<std::uint8_t>(0x80 >> (block % 8));
            for (int block : frame.changed) {
                const auto bytes = block_bytes(static_cast<int>(f), block);
                stream.insert(stream.end(), bytes.begin(), bytes.end());
            }
        }
        stream.push_back(frame.duration);
        // make's records end with the next one's refill steps (the first's after the last).
        if (clip.engine == EngineVariant::make) stream.push_back(refill_steps(clip, (f + 1) % clip.frames.size()));
    }
    return stream;
}

void end_at_a_bank_boundary(Clip& clip)
{
    const auto bytes_of = [&](const ClipFrame& frame) {
        Clip one = clip;
        one.frames = {frame};
        return frame_stream(one).size();
    };
    std::vector<int> all(static_cast<std::size_t>(clip.columns * clip.rows));
    std::iota(all.begin(), all.end(), 0);
    const ClipFrame whole{all, 0}, empty{{}, 0};
    const std::size_t boundary = clip.type == RomType::k16 ? 32768 : 24576;
    const auto end = [&] { return data_start(clip.type, clip.engine) + frame_stream(clip).size(); };
    while (end() + bytes_of(whole) + bytes_of(empty) <= boundary - 40)
        clip.frames.push_back(whole);
    while (end() + 2 * bytes_of(empty) <= boundary - 40)
        clip.frames.push_back(empty);
    clip.frames.push_back({{0}, 3});
    clip.frames.push_back(empty);
    clip.sound = test_sound(40000);
}

Clip path_timing_clip(RomType type, EngineVariant engine, int buffer_units, std::vector<ClipFrame> frames)
{
    Clip clip;
    clip.type = type;
    clip.engine = engine;
    clip.rom_size = 65536;
    clip.columns = 8;
    clip.rows = 8;
    clip.buffer_units = buffer_units;
    clip.frames = std::move(frames);
    end_at_a_bank_boundary(clip);
    return clip;
}

std::vector<std::uint8_t> build_cartridge(const Clip& clip)
{
    std::vector<std::uint8_t> rom(clip.rom_size, 0);
    const std::vector<std::uint8_t> stream = frame_stream(clip);
    const std::size_t start = data_start(clip.type, clip.engine);
    const std::size_t sound_start = start + stream.size();
    const std::size_t bank_unit = clip.type == RomType::k16 ? 16384 : 8192;
    const std::size_t frames = clip.frames.size();
    const std::array<std::uint8_t, 16> header{
        0x41, 0x42, 0x30, 0x43,
        static_cast<std::uint8_t>(sound_start / bank_unit),
        static_cast<std::uint8_t>((sound_start % bank_unit + 0x4000) & 0xFF),
        static_cast<std::uint8_t>((sound_start % bank_unit + 0x4000) >> 8),
        static_cast<std::uint8_t>(frames & 0xFF), static_cast<std::uint8_t>(frames >> 8),
        first_row_address(clip), static_cast<std::uint8_t>(clip.rows),
        first_column_address(clip), static_cast<std::uint8_t>(clip.columns),
        clip.engine == EngineVariant::make ? refill_steps(clip, 0) : static_cast<std::uint8_t>(clip.buffer_units),
        static_cast<std::uint8_t>(bitmap_bytes(clip)),
        static_cast<std::uint8_t>(clip.repeat_ticks)};
    std::copy(header.begin(), header.end(), rom.begin());
    const auto volumes = distinct_volume_table();
    std::copy(volumes.begin(), volumes.end(), rom.begin() + 16);
    if (clip.palette_on) {
        rom[784] = 1;
        std::copy(clip.palette.begin(), clip.palette.end(), rom.begin() + 786);
    }
    const auto engine = engine_image(clip.type, clip.engine);
    std::copy(engine.begin(), engine.end(), rom.begin() + 816);
    std::copy(stream.begin(), stream.end(), rom.begin() + static_cast<std::ptrdiff_t>(start));
    const std::size_t sound = std::min(clip.sound.size(), clip.rom_size - std::min(clip.rom_size, sound_start));
    std::copy_n(clip.sound.begin(), sound, rom.begin() + static_cast<std::ptrdiff_t>(sound_start));
    return rom;
}

std::vector<std::uint8_t> test_sound(std::size_t n)
{
    std::vector<std::uint8_t> sound(n);
    std::uint32_t state = 12345;
    for (auto& byte : sound) {
        state = state * 1103515245 + 12345;
        byte = static_cast<std::uint8_t>(state >> 16);
    }
    return sound;
}
