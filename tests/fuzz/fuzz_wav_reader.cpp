// The WAV reader fed with any file: the bytes are the loaded image of the
// converter's input (followed by 4096 zeroed slack bytes, as
// load_whole_file gives it), read as the dialog reads it and as the command
// line does; when read_wav accepts, the samples are normalised into a buffer
// of the size the conversion allocates.
//
// Reproduce a finding:  <build>/tests/fuzz/fuzz_wav_reader <crash file>
// Run for a while:      tests/fuzz/run-fuzzers <build> <seconds>
#include <cstdint>
#include <cstring>
#include <vector>

#include "wav_reader.h"

namespace {
void read_and_normalise(const std::vector<std::uint8_t>& image, std::int32_t length, WavReading reading)
{
    const WavContents wav = read_wav(image.data(), length, reading);
    if (!wav.message.empty()) return;
    // The samples taken lie inside the file, never in the slack behind it.
    const std::int64_t frame_size = wav.format.channels * wav.format.bits_per_sample / 8;
    if (wav.sample_count < 0 ||
        (wav.sample_count > 0 && (wav.data_start < 0 || wav.data_start + wav.sample_count * frame_size > length)))
        __builtin_trap();
    // MonoSamples: 2N bytes and the 65536 the look-ahead may read past them.
    std::vector<std::int16_t> samples(static_cast<std::size_t>(wav.sample_count) + 32768);
    normalise_samples(wav.format, image.data() + wav.data_start, wav.sample_count, samples.data());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> image(size + 4096, 0);
    if (size > 0) std::memcpy(image.data(), data, size);
    const auto length = static_cast<std::int32_t>(size);
    read_and_normalise(image, length, WavReading::as_fixed);
    read_and_normalise(image, length, WavReading::tolerant);
    return 0;
}
