#pragma once
// Plays a cartridge on the MSX test machine and hands over, at every 1/60 s
// tick of playback, what the screen shows in the picture area: the viewer's
// view, drawing lag included.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "machine.h"
#include "rom_type.h"
#include "source_frame.h"

// Where the picture lies on the screen, in pixels.
struct PictureArea {
    int left = 0, top = 0, width = 256, height = 192;
};

// The area the builder gives a picture of this size: centred on the 32 × 24
// block grid.
PictureArea centred_area(int width, int height);

// Called with tick k = 1, 2, … and the screen's picture area at the k-th
// frame interrupt after playback began (when the engine's tick count
// becomes k and the frame due at tick k may start).
using TickWatcher = std::function<void(int tick, const SourceFrame& shown)>;

// Boots the MSX model at 60 Hz with the cartridge, runs its start-up and
// then ticks ticks of playback. The screen shows the colours that model's
// VDP holds (an MSX2's palette registers as the cartridge left them).
// Returns "" or what went wrong.
std::string watch_cartridge(const std::vector<std::uint8_t>& rom, RomType type, const PictureArea& area, int ticks,
                            const TickWatcher& watcher, MsxGeneration generation = MsxGeneration::msx1);
