/*
 * Steps a machine one video frame at a time and turns the PSG log of each step into sound.
 */
#include "cartridge_runner.h"

#include "screen_frame.h"

CartridgeRunner::CartridgeRunner(MachineConfig config) : machine_(std::make_unique<Machine>(std::move(config)))
{
    booted_ = machine_->boot();
}

void CartridgeRunner::restart()
{
    machine_->reset();
    booted_ = machine_->boot();
    sound_ = PreviewSound();
    ticks_ = 0;
}

void CartridgeRunner::run_tick(std::vector<std::int16_t>& sound)
{
    ++ticks_;
    // The end is counted from power-on, not from the current clock, so T-states run beyond one
    // tick shorten the next instead of adding up.
    const std::uint64_t end = ticks_ * tick_tstates();
    if (machine_->clock() < end) machine_->run_for(end - machine_->clock());
    sound_.render(machine_->psg().log(), machine_->clock(), sound);
    machine_->psg().clear_log();
}

RgbImage CartridgeRunner::frame() const { return render_screen_frame(machine_->vdp()); }
