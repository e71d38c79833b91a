/*
 * Reports a finished preview on standard output, combining what the machine holds after the run
 * (clock, configuration, VDP log) with the totals gathered in the run record. It changes neither,
 * so it has to be called once the run is over.
 */
#include "preview_summary.h"

#include <cstdio>

#include "cartridge_type.h"
#include "preview_sound.h"
#include "vdp.h"

void print_preview_summary(const Machine& machine, const PreviewRun& run, const std::string& folder, bool type_given)
{
    // Time comes from the emulated clock, not from wall time, and the sample rate below is per
    // second of that same time.
    const double seconds = static_cast<double>(machine.clock()) / static_cast<double>(msx_clock_hz);
    std::printf("cartridge type: %s%s\n", rom_type_name(machine.config().rom_type),
                type_given ? "" : " (found from its engine)");
    std::printf("ran %.2f s (%llu ticks at %d Hz)\n", seconds, static_cast<unsigned long long>(run.ticks),
                machine.config().hz);
    // Pictures are numbered from 0, so 50 of them end at frame-00049.png; with none written the
    // last number is held at 0 instead of -1.
    std::printf("pictures written: %d (frame-00000.png to frame-%05d.png in %s)\n", run.pictures,
                run.pictures > 0 ? run.pictures - 1 : 0, folder.c_str());
    std::printf("frames drawn: %llu (VRAM written in %llu ticks)\n",
                static_cast<unsigned long long>(run.frames_drawn),
                static_cast<unsigned long long>(run.ticks_with_vram_writes));
    std::printf("samples played (channel A volume writes): %llu, %.1f per second\n",
                static_cast<unsigned long long>(run.samples_played),
                static_cast<double>(run.samples_played) / seconds);
    std::printf("sound.wav: %zu samples at %d Hz\n", run.sound.size(), preview_sound_rate);
    std::printf("contact sheet: %s\n", contact_sheet_path(folder).c_str());
    if (!run.video_path.empty())
        std::printf("video: %s (%d x %d, a picture every tick, H.264 and AAC)\n", run.video_path.c_str(),
                    run.video_width, run.video_height);
    const Vdp& vdp = machine.vdp();
    std::printf("too-fast VRAM accesses (< %u T-states apart): %llu\n", Vdp::min_access_gap,
                static_cast<unsigned long long>(vdp.too_fast_count()));
    // At most ten accesses are listed; the count printed above still covers the whole run.
    for (std::size_t i = 0; i < vdp.too_fast_log().size() && i < 10; ++i) {
        const TooFastAccess& access = vdp.too_fast_log()[i];
        std::printf("  at T-state %llu, %u after the previous one, instruction at 0x%04X\n",
                    static_cast<unsigned long long>(access.clock), access.gap, access.pc);
    }
}
