// The configuration reader fed with any text: the bytes are the loaded
// "reelcart_config.txt" (followed by 4096 zeroed slack bytes, as
// load_whole_file gives it), scanned for both palette sections of 48 numbers
// into tables of exactly 48 entries.
//
// Reproduce a finding:  <build>/tests/fuzz/fuzz_configuration <crash file>
// Run for a while:      tests/fuzz/run-fuzzers <build> <seconds>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "configuration_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> text(size + 4096, 0);
    if (size > 0) std::memcpy(text.data(), data, size);
    for (const char* header : {"* MSX1 palette", "* MSX2 palette"}) {
        // On the heap and exactly 48 long, so that a write past it is caught.
        const auto table = std::make_unique<std::int32_t[]>(48);
        const SectionResult result =
            find_section(text.data(), static_cast<std::int32_t>(size), header, table.get(), 48);
        if (result != SectionResult::absent && result != SectionResult::too_few &&
            result != SectionResult::complete)
            __builtin_trap();
    }
    return 0;
}
