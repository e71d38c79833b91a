#pragma once
// A cartridge running on the test machine for a live player: one tick (one
// frame of the video signal) at a time, each with the sound it made, and
// the screen with its border as it stands. Knows nothing of windows or
// sound devices, so that the player's pacing can be measured without them.
#include <cstdint>
#include <memory>
#include <vector>

#include "machine.h"
#include "preview_sound.h"
#include "screen_image.h"

class CartridgeRunner {
public:
    // config must pass check_machine_config. booted() tells whether the
    // BIOS found the cartridge.
    explicit CartridgeRunner(MachineConfig config);

    bool booted() const { return booted_; }
    // Power-on again, from the first tick.
    void restart();
    // Runs one tick and appends the sound it made.
    void run_tick(std::vector<std::int16_t>& sound);
    std::uint64_t ticks() const { return ticks_; }
    RgbImage frame() const;

    int hz() const { return machine_->config().hz; }
    std::uint64_t tick_tstates() const { return hz() == 50 ? frame_tstates_50hz : frame_tstates_60hz; }
    // Ticks a second on the machine's clock (about 59.92 at 60 Hz).
    double ticks_per_second() const { return static_cast<double>(msx_clock_hz) / static_cast<double>(tick_tstates()); }

private:
    std::unique_ptr<Machine> machine_;
    PreviewSound sound_;
    std::uint64_t ticks_ = 0;
    bool booted_ = false;
};
