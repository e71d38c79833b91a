// The three engine images, assembled from engine/*.asm during the build.
#include "engine_images.h"

#include "engine_16k.h"
#include "engine_8k.h"
#include "engine_8k_kon.h"
#include "make_engine_16k.h"
#include "make_engine_8k.h"
#include "make_engine_8k_kon.h"

namespace {

// The run-time code must fit below the sound buffer at 0xE300.
constexpr bool fits_in_ram(unsigned playback_start, unsigned start_length, unsigned padded_length,
                           unsigned unpadded_length)
{
    return playback_start + start_length + padded_length <= 0xE300 &&
           playback_start + start_length + unpadded_length <= 0xE300;
}
static_assert(fits_in_ram(engine_16k::symbols::playback_start, engine_16k::symbols::playback_start_length,
                          engine_16k::symbols::padded_length, engine_16k::symbols::unpadded_length));
static_assert(fits_in_ram(engine_8k::symbols::playback_start, engine_8k::symbols::playback_start_length,
                          engine_8k::symbols::padded_length, engine_8k::symbols::unpadded_length));
static_assert(fits_in_ram(engine_8k_kon::symbols::playback_start,
                          engine_8k_kon::symbols::playback_start_length,
                          engine_8k_kon::symbols::padded_length, engine_8k_kon::symbols::unpadded_length));

static_assert(fits_in_ram(make_engine_16k::symbols::playback_start, make_engine_16k::symbols::playback_start_length,
                          make_engine_16k::symbols::padded_length, make_engine_16k::symbols::unpadded_length));
static_assert(fits_in_ram(make_engine_8k::symbols::playback_start, make_engine_8k::symbols::playback_start_length,
                          make_engine_8k::symbols::padded_length, make_engine_8k::symbols::unpadded_length));
static_assert(fits_in_ram(make_engine_8k_kon::symbols::playback_start,
                          make_engine_8k_kon::symbols::playback_start_length,
                          make_engine_8k_kon::symbols::padded_length, make_engine_8k_kon::symbols::unpadded_length));
// make's TickHook and StartClock, then its 50 Hz TickHook, lie behind its
// interrupt table, below the volume tables; the table's two bytes point to
// the two hooks.
namespace make_symbols = make_engine_16k::symbols;
static_assert(make_symbols::tick_hook == make_symbols::SIXTY_HZ_TABLE_BYTE * 0x101 &&
              make_symbols::fifty_hz_tick_hook == make_symbols::FIFTY_HZ_TABLE_BYTE * 0x101 &&
              make_symbols::tick_hook > make_symbols::interrupt_table + 256 &&
              make_symbols::tick_hook + make_symbols::tick_hook_length <= make_symbols::fifty_hz_tick_hook &&
              make_symbols::fifty_hz_tick_hook + make_symbols::fifty_hz_tick_hook_length <= make_symbols::volume_a);
// The end of make's wait pass jumps back to the wait as both forms have it.
static_assert(make_symbols::padded_wait == make_symbols::unpadded_wait);
static_assert(make_engine_8k::symbols::tick_hook_length == make_engine_16k::symbols::tick_hook_length &&
              make_engine_8k_kon::symbols::tick_hook_length == make_engine_16k::symbols::tick_hook_length);

// Both variants run their frame cycle, wait and DrawFrame from the same RAM
// addresses, which the tests, the preview and the sync measure watch; their
// drawing differs behind DrawFrame.
#define SAME_RAM_CODE(standard, make)                                                                   \
    (standard::symbols::padded_frame_cycle == make::symbols::padded_frame_cycle &&                        \
     standard::symbols::padded_wait == make::symbols::padded_wait &&                                      \
     standard::symbols::padded_draw_frame == make::symbols::padded_draw_frame &&                          \
     standard::symbols::unpadded_draw_frame == make::symbols::unpadded_draw_frame)
static_assert(SAME_RAM_CODE(engine_16k, make_engine_16k));
static_assert(SAME_RAM_CODE(engine_8k, make_engine_8k));
static_assert(SAME_RAM_CODE(engine_8k_kon, make_engine_8k_kon));

static_assert(engine_16k::symbols::frames_left == engine_8k::symbols::frames_left &&
              engine_16k::symbols::frames_left == engine_8k_kon::symbols::frames_left &&
              engine_16k::symbols::frame_count == engine_8k::symbols::frame_count &&
              engine_16k::symbols::frame_count == engine_8k_kon::symbols::frame_count);

}  // namespace

EnginePlaybackCounters engine_playback_counters()
{
    return {static_cast<std::uint16_t>(engine_16k::symbols::frames_left),
            static_cast<std::uint16_t>(engine_16k::symbols::frame_count)};
}

std::span<const std::uint8_t> engine_image(RomType type, EngineVariant variant)
{
    if (variant == EngineVariant::make) {
        switch (type) {
        case RomType::k16: return make_engine_16k::bytes;
        case RomType::k8: return make_engine_8k::bytes;
        case RomType::k8_kon: return make_engine_8k_kon::bytes;
        }
    }
    switch (type) {
    case RomType::k16:
        return engine_16k::bytes;
    case RomType::k8:
        return engine_8k::bytes;
    case RomType::k8_kon:
        return engine_8k_kon::bytes;
    }
    return {};
}
