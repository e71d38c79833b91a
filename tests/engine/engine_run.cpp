#include "engine_run.h"

#include <algorithm>

#include "engine_16k.h"
#include "engine_8k.h"
#include "engine_8k_kon.h"
#include "make_engine_16k.h"
#include "make_engine_8k.h"
#include "make_engine_8k_kon.h"

namespace {
// The symbols live in one namespace per image; the same names in each.
#define ENGINE_ADDRESSES(image, padded, entry, fifty_hz_entry)                                                           \
    EngineAddresses                                                                                 \
    {                                                                                               \
        static_cast<std::uint16_t>(image::symbols::calibrated),                                     \
            static_cast<std::uint16_t>((padded) ? image::symbols::padded_frame_cycle                \
                                                : image::symbols::unpadded_frame_cycle),            \
            static_cast<std::uint16_t>((padded) ? image::symbols::padded_wait                      \
                                                : image::symbols::unpadded_wait),                   \
            static_cast<std::uint16_t>((padded) ? image::symbols::padded_draw_frame                 \
                                                : image::symbols::unpadded_draw_frame),             \
            static_cast<std::uint16_t>((padded) ? image::symbols::padded_clip_end                   \
                                                : image::symbols::unpadded_clip_end),               \
            static_cast<std::uint16_t>(image::symbols::padded_clip_end),                            \
            static_cast<std::uint16_t>(image::symbols::unpadded_clip_end),                          \
            static_cast<std::uint16_t>(image::symbols::first_frame_record),                         \
            static_cast<std::uint16_t>(entry), static_cast<std::uint16_t>(fifty_hz_entry)           \
    }

constexpr std::uint16_t tick_count = engine_16k::symbols::tick_count;
constexpr std::uint16_t frame_start_tick = engine_16k::symbols::frame_start_tick;
constexpr std::uint16_t current_duration = engine_16k::symbols::current_duration;
constexpr std::uint16_t clear_colour_table = engine_16k::symbols::clear_colour_table;
constexpr std::uint16_t sound_window_bank = engine_16k::symbols::sound_window_bank;
constexpr std::uint16_t frame_bank = engine_16k::symbols::frame_bank;
constexpr std::uint16_t frames_left = engine_16k::symbols::frames_left;
constexpr std::uint64_t two_seconds = 2 * msx_clock_hz;
}  // namespace

EngineAddresses engine_addresses(RomType type, bool padded, EngineVariant variant)
{
    if (variant == EngineVariant::make) {
        switch (type) {
        case RomType::k8:
            return ENGINE_ADDRESSES(make_engine_8k, padded, make_engine_8k::symbols::tick_hook,
                                    make_engine_8k::symbols::fifty_hz_tick_hook);
        case RomType::k8_kon:
            return ENGINE_ADDRESSES(make_engine_8k_kon, padded, make_engine_8k_kon::symbols::tick_hook,
                                    make_engine_8k_kon::symbols::fifty_hz_tick_hook);
        case RomType::k16:
            break;
        }
        return ENGINE_ADDRESSES(make_engine_16k, padded, make_engine_16k::symbols::tick_hook,
                                    make_engine_16k::symbols::fifty_hz_tick_hook);
    }
    switch (type) {
    case RomType::k8:
        return ENGINE_ADDRESSES(engine_8k, padded, 0x0038, 0x0038);
    case RomType::k8_kon:
        return ENGINE_ADDRESSES(engine_8k_kon, padded, 0x0038, 0x0038);
    case RomType::k16:
        break;
    }
    return ENGINE_ADDRESSES(engine_16k, padded, 0x0038, 0x0038);
}

MachineConfig machine_config(const Clip& clip, MsxGeneration generation, int hz, bool vdp_wait)
{
    MachineConfig config;
    config.generation = generation;
    config.hz = hz;
    config.vdp_wait = vdp_wait;
    config.rom_type = clip.type;
    config.cartridge = build_cartridge(clip);
    return config;
}

bool run_to_playback(Machine& machine, RomType type)
{
    if (!machine.boot())
        return false;
    // Both forms of the playback code start their frame cycle at one address.
    return machine.run_until_pc(engine_addresses(type, true).frame_cycle, two_seconds);
}

bool run_to_playback_unpadded(Machine& machine, RomType type)
{
    if (!machine.boot() || !machine.run_until_pc(engine_addresses(type, true).calibrated, two_seconds))
        return false;
    CpuRegisters registers = machine.registers();
    registers.hl = 1000;  // far below any 60 Hz count
    machine.set_registers(registers);
    return machine.run_until_pc(engine_addresses(type, false).frame_cycle, two_seconds);
}

namespace {
// The clip's end starts with LD A,(repeat_ticks) in every form of the code.
bool clip_end_at(const Machine& machine, std::uint16_t at)
{
    return machine.read_ram(at) == 0x3A && machine.read_ram(static_cast<std::uint16_t>(at + 1)) == 0x16 &&
           machine.read_ram(static_cast<std::uint16_t>(at + 2)) == 0xF3;
}
}  // namespace

PlayingCode playing_code(const Machine& machine, RomType type)
{
    for (const EngineVariant variant : {EngineVariant::standard, EngineVariant::make})
        for (const bool padded : {true, false})
            if (clip_end_at(machine, engine_addresses(type, padded, variant).clip_end)) return {variant, padded};
    return {};
}

bool playing_padded(const Machine& machine, RomType type) { return playing_code(machine, type).padded; }

void stop_ticks(Machine& machine)
{
    Vdp& vdp = machine.vdp();
    vdp.write_control(static_cast<std::uint8_t>(vdp.reg(1) & ~0x20), machine.clock(), 0);
    vdp.write_control(0x81, machine.clock(), 0);
}

bool start_for_timing(Machine& machine, RomType type, bool force_unpadded)
{
    if (!(force_unpadded ? run_to_playback_unpadded(machine, type) : run_to_playback(machine, type))) return false;
    stop_ticks(machine);
    machine.psg().clear_log();
    return true;
}

std::vector<Sample> played_samples(const Psg& psg)
{
    const std::vector<PsgWrite>& log = psg.log();
    std::size_t i = 0;
    while (i < log.size() && !(log[i].reg == 7 && log[i].value == 0xBF))
        ++i;
    i += 4;  // the set-up's volume registers 8-10
    std::vector<Sample> samples;
    for (; i + 2 < log.size(); i += 3) {
        if (log[i].reg != 8 || log[i + 1].reg != 9 || log[i + 2].reg != 10)
            break;
        samples.push_back({log[i].clock, log[i].value, log[i + 1].value, log[i + 2].value});
    }
    return samples;
}

std::vector<Sample> every_sample(const Psg& psg)
{
    const std::vector<PsgWrite>& log = psg.log();
    std::vector<Sample> samples;
    for (std::size_t i = 0; i + 2 < log.size(); i += 3) {
        if (log[i].reg != 8 || log[i + 1].reg != 9 || log[i + 2].reg != 10) {
            ADD_FAILURE() << "write " << i << " is no sample's";
            return {};
        }
        samples.push_back({log[i].clock, log[i].value, log[i + 1].value, log[i + 2].value});
    }
    return samples;
}

SpacingRange spacing_range(const std::vector<Sample>& samples)
{
    SpacingRange range;
    for (std::size_t i = 0; i + 1 < samples.size(); ++i) {
        range.shortest = std::min(range.shortest, samples[i + 1].clock - samples[i].clock);
        range.longest = std::max(range.longest, samples[i + 1].clock - samples[i].clock);
    }
    return range;
}

void expect_waiting_and_spacings(const Machine& machine, const std::vector<Sample>& samples,
                                 std::size_t waiting_from, std::uint64_t shortest, std::uint64_t longest)
{
    for (std::size_t i = waiting_from; i + 1 < samples.size(); ++i)
        if (samples[i + 1].clock - samples[i].clock != 509u) {
            ADD_FAILURE() << "waiting: sample " << i << " is " << samples[i + 1].clock - samples[i].clock
                          << " T-states before the next";
            break;
        }
    EXPECT_GT(samples.size(), waiting_from + 100);
    const SpacingRange range = spacing_range(samples);
    EXPECT_EQ(range.shortest, shortest);
    EXPECT_EQ(range.longest, longest);
    EXPECT_LE(range.longest, 589u);
    EXPECT_EQ(machine.vdp().too_fast_count(), 0u);
}

std::vector<CycleStart> run_recording_cycles(Machine& machine, RomType type, std::uint64_t tstates)
{
    std::vector<CycleStart> cycles;
    const std::uint16_t at = engine_addresses(type, playing_padded(machine, type)).frame_cycle;
    const auto record = [&](std::uint64_t clock) {
        cycles.push_back({clock, machine.interrupts_taken(), machine.read_ram(sound_window_bank),
                          machine.read_ram(frame_bank),
                          static_cast<std::uint16_t>(machine.read_ram(frames_left) |
                                                     machine.read_ram(frames_left + 1) << 8)});
    };
    if (machine.registers().pc == at)
        record(machine.clock());
    machine.watch_pc(at);
    machine.on_pc_hit([&](const PcHit& hit) {
        if (hit.pc == at)
            record(hit.clock);
    });
    machine.run_for(tstates);
    machine.on_pc_hit(nullptr);
    machine.unwatch_all();
    return cycles;
}

std::vector<EngineEvent> run_recording_events(Machine& machine, RomType type, std::uint64_t tstates,
                                              const std::function<void(const EngineEvent&)>& on_event)
{
    const PlayingCode code = playing_code(machine, type);
    const EngineAddresses at = engine_addresses(type, code.padded, code.variant);
    const std::pair<std::uint16_t, EngineEvent::Kind> watched[] = {
        {at.frame_cycle, EngineEvent::frame_cycle}, {at.wait, EngineEvent::wait_loop},
        {at.draw_frame, EngineEvent::draw_frame},   {at.clip_end, EngineEvent::clip_end},
        {clear_colour_table, EngineEvent::restart}, {at.interrupt_entry, EngineEvent::interrupt},
        {at.fifty_hz_interrupt_entry, EngineEvent::interrupt}};
    std::vector<EngineEvent> events;
    const auto record = [&](std::uint16_t pc, std::uint64_t clock) {
        for (const auto& [address, kind] : watched) {
            if (address != pc)
                continue;
            const EngineEvent event{kind,
                                    clock,
                                    machine.read_ram(tick_count),
                                    machine.read_ram(frame_start_tick),
                                    machine.read_ram(current_duration),
                                    static_cast<std::uint16_t>(machine.read_ram(frames_left) |
                                                               machine.read_ram(frames_left + 1) << 8)};
            events.push_back(event);
            if (on_event)
                on_event(event);
            break;  // (the standard engines watch 0x0038 for both rates)
        }
    };
    record(machine.registers().pc, machine.clock());
    for (const auto& [address, kind] : watched)
        machine.watch_pc(address);
    machine.on_pc_hit([&](const PcHit& hit) { record(hit.pc, hit.clock); });
    machine.run_for(tstates);
    machine.on_pc_hit(nullptr);
    machine.unwatch_all();
    return events;
}

::testing::AssertionResult shows_record(const Machine& machine, const Clip& clip, int f)
{
    constexpr std::uint16_t colour_table = 0x2000;
    const auto& vram = machine.vdp().vram();
    for (int block : clip.frames[static_cast<std::size_t>(f)].changed) {
        const std::uint16_t at = block_vram_address(clip, block);
        const auto bytes = block_bytes(f, block);
        for (int i = 0; i < 8; ++i) {
            if (vram[at + i] != bytes[static_cast<std::size_t>(i)] ||
                vram[colour_table + at + i] != bytes[static_cast<std::size_t>(8 + i)])
                return ::testing::AssertionFailure() << "record " << f << " block " << block << " line " << i;
        }
    }
    const auto& runs = clip.frames[static_cast<std::size_t>(f)].runs;
    for (std::size_t r = 0; r < runs.size(); ++r)
        for (int n = 0; n < 11 * runs[r].m + 8; ++n)
            if (vram[static_cast<std::size_t>(runs[r].address + n)] != run_byte(f, static_cast<int>(r), n))
                return ::testing::AssertionFailure() << "record " << f << " run " << r << " byte " << n;
    return ::testing::AssertionSuccess();
}

PictureCheck run_checking_pictures(Machine& machine, const Clip& clip, std::uint64_t tstates)
{
    PictureCheck check;
    check.events = run_recording_events(machine, clip.type, tstates, [&](const EngineEvent& event) {
        if (event.kind == EngineEvent::frame_cycle && check.drawn > 0 &&
            !shows_record(machine, clip, check.drawn - 1))
            ++check.wrong_pictures;
        if (event.kind == EngineEvent::draw_frame)
            ++check.drawn;
    });
    return check;
}
