// The picture decoding fed with any pair of files. The input is split in
// two: its first two bytes (little-endian) give the length of the ".s02"
// image that follows (cut to what is there), the rest is the ".bmp" image.
// Each image sits in a buffer of exactly its length, as pictures are loaded
// without slack, and the pair is decoded as the first picture of a series
// and again as a later one of a 256 x 192 series.
//
// Reproduce a finding:  <build>/tests/fuzz/fuzz_picture_pair <crash file>
// Run for a while:      tests/fuzz/run-fuzzers <build> <seconds>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "frame_sources.h"

namespace {

struct Tables {
    PixelExpansionTable expansion;
    FrameSources sources;
    Tables() { build_pixel_expansion_table(expansion); }
};

// A heap copy of exactly length bytes.
LoadedFile image_of(std::vector<std::uint8_t>& storage, const std::uint8_t* bytes, std::size_t length)
{
    storage.assign(bytes, bytes + length);
    LoadedFile file;
    file.block = storage.empty() ? nullptr : storage.data();
    file.length = static_cast<std::int32_t>(length);
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const auto tables = std::make_unique<Tables>();
    if (size < 2) return 0;
    const std::size_t s02_length = std::min<std::size_t>(data[0] | std::size_t{data[1]} << 8, size - 2);
    std::vector<std::uint8_t> s02_bytes;
    std::vector<std::uint8_t> bmp_bytes;
    const LoadedFile s02 = image_of(s02_bytes, data + 2, s02_length);
    const LoadedFile bmp = image_of(bmp_bytes, data + 2 + s02_length, size - 2 - s02_length);

    const std::string first = decode_frame_sources("p0000.s02", s02, "p0000.bmp", bmp, tables->expansion,
                                                   nullptr, tables->sources).message;
    const PictureGeometry full_screen{256, 192, 192, 32, 24};
    const std::string later = decode_frame_sources("p0001.s02", s02, "p0001.bmp", bmp, tables->expansion,
                                                   &full_screen, tables->sources).message;
    // A refusal names the file it refuses.
    if (!first.empty() && first.find("p0000.") != 0) __builtin_trap();
    if (!later.empty() && later.find("p0001.") != 0) __builtin_trap();
    return 0;
}
