#pragma once
// Running a clip cartridge on the MSX test machine and reading back what
// the engine did: the samples it sent to the PSG and its frame cycles.
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "clip_cartridge.h"
#include "machine.h"

// Addresses in the engine of one cartridge type, from the assembler's symbols.
struct EngineAddresses {
    std::uint16_t calibrated;  // start-up, right after the calibration count
    std::uint16_t frame_cycle;
    std::uint16_t wait;
    std::uint16_t draw_frame;
    std::uint16_t clip_end;
    std::uint16_t padded_clip_end;
    std::uint16_t unpadded_clip_end;
    std::uint16_t first_frame_record;
    // Where a tick's interrupt enters: 0x0038, or make's own hooks (60, 50 Hz).
    std::uint16_t interrupt_entry, fifty_hz_interrupt_entry;
};
EngineAddresses engine_addresses(RomType type, bool padded, EngineVariant variant = EngineVariant::standard);

MachineConfig machine_config(const Clip& clip, MsxGeneration generation = MsxGeneration::msx1, int hz = 60,
                             bool vdp_wait = false);

// Boots the machine and runs the engine's start-up up to the first frame
// cycle; false when it does not get there within two seconds.
bool run_to_playback(Machine& machine, RomType type);
// Likewise, but makes start-up take the unpadded code whatever it measured.
bool run_to_playback_unpadded(Machine& machine, RomType type);
// Which playback code start-up copied into RAM: the engine's variant and
// its form.
struct PlayingCode {
    EngineVariant variant = EngineVariant::standard;
    bool padded = false;
};
PlayingCode playing_code(const Machine& machine, RomType type);
bool playing_padded(const Machine& machine, RomType type);
// Switches the VDP's frame interrupt off, so that no tick disturbs a timing.
void stop_ticks(Machine& machine);
// Runs start-up (into the unpadded code with force_unpadded, whatever it
// measured), then stops the ticks and clears the PSG's log, so that every
// path after can be timed alone.
bool start_for_timing(Machine& machine, RomType type, bool force_unpadded);

struct Sample {
    std::uint64_t clock;  // T-state of the channel A write
    std::uint8_t a, b, c;
};
// The volume triples the engine sent after its PSG set-up, oldest first.
std::vector<Sample> played_samples(const Psg& psg);
// Every write of the log as a sample, for a log begun after the set-up;
// empty (and a test failure) when the writes are not triples of 8, 9, 10.
std::vector<Sample> every_sample(const Psg& psg);
// The shortest and the longest time from one sample to the next.
struct SpacingRange {
    std::uint64_t shortest = ~std::uint64_t{0};
    std::uint64_t longest = 0;
};
SpacingRange spacing_range(const std::vector<Sample>& samples);
// The end of a timing run with its ticks stopped: from sample waiting_from
// on, the wait for a record's ticks that never come, a sample every 509
// T-states; over the whole run, the spacings the code really has, not only
// bounds (a path that grows or shrinks shows here), and no VDP access too
// soon after the last.
void expect_waiting_and_spacings(const Machine& machine, const std::vector<Sample>& samples,
                                 std::size_t waiting_from, std::uint64_t shortest, std::uint64_t longest);

// The machine's state at the start of each frame cycle.
struct CycleStart {
    std::uint64_t clock;
    std::uint64_t interrupts;
    std::uint8_t sound_window_bank;
    std::uint8_t frame_bank;
    std::uint16_t frames_left;
};
// Runs for tstates, recording every frame cycle start.
std::vector<CycleStart> run_recording_cycles(Machine& machine, RomType type, std::uint64_t tstates);

// What the engine was doing at the watched addresses: the start of each
// frame cycle, each wait check, each DrawFrame, the end of the clip, the
// restart (ClearColourTable) and every interrupt entry (0x0038, or make's own hook).
struct EngineEvent {
    enum Kind { frame_cycle, wait_loop, draw_frame, clip_end, restart, interrupt } kind;
    std::uint64_t clock;
    std::uint8_t tick_count, frame_start_tick, current_duration;
    std::uint16_t frames_left;
};
// Runs for tstates recording the events; on_event (if set) sees each one
// as it happens, with the machine stopped there.
std::vector<EngineEvent> run_recording_events(Machine& machine, RomType type, std::uint64_t tstates,
                                              const std::function<void(const EngineEvent&)>& on_event = {});

// Whether VRAM holds every changed block of record f (patterns at the block's
// address, colours 0x2000 above), naming the first line that differs.
::testing::AssertionResult shows_record(const Machine& machine, const Clip& clip, int f);

// Plays for tstates checking, at every frame cycle, that the record drawn
// last is on the screen; counts the DrawFrames and the wrong pictures seen.
struct PictureCheck {
    int drawn = 0;
    int wrong_pictures = 0;
    std::vector<EngineEvent> events;
};
PictureCheck run_checking_pictures(Machine& machine, const Clip& clip, std::uint64_t tstates);
