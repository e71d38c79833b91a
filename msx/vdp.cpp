#include "vdp.h"

#include <algorithm>

#include "palette.h"

namespace {

// The power-on registers hold the palette the pictures name colours by.
std::array<PaletteEntry, 16> palette_entries(const Palette16& palette)
{
    std::array<PaletteEntry, 16> entries{};
    for (int c = 0; c < 16; ++c)
        entries[static_cast<std::size_t>(c)] = {static_cast<std::uint8_t>(palette_red(palette, c)),
                                               static_cast<std::uint8_t>(palette_green(palette, c)),
                                               static_cast<std::uint8_t>(palette_blue(palette, c))};
    return entries;
}

}  // namespace

Vdp::Vdp(bool v9938) : v9938_(v9938) { reset(); }

void Vdp::reset()
{
    vram_.fill(0);
    registers_.fill(0);
    palette_ = palette_entries(v9938_ ? msx2_built_in_palette : msx1_built_in_palette);
    status_ = 0;
    address_ = 0;
    latch_ = 0;
    latch_pending_ = false;
    read_ahead_ = 0;
    palette_latch_ = 0;
    palette_latch_pending_ = false;
    frame_count_ = 0;
    data_writes_ = 0;
    any_access_ = false;
    last_access_ = 0;
    clear_too_fast_log();
}

void Vdp::clear_too_fast_log()
{
    too_fast_count_ = 0;
    too_fast_log_.clear();
}

void Vdp::access_vram(std::uint64_t clock, std::uint16_t pc)
{
    if (any_access_ && clock - last_access_ < min_access_gap) {
        ++too_fast_count_;
        if (too_fast_log_.size() < too_fast_log_limit)
            too_fast_log_.push_back({clock, static_cast<std::uint32_t>(clock - last_access_), pc});
    }
    any_access_ = true;
    last_access_ = clock;
}

std::uint8_t Vdp::read_data(std::uint64_t clock, std::uint16_t pc)
{
    access_vram(clock, pc);
    latch_pending_ = false;
    // The port hands out the byte fetched before and fetches the next one.
    const std::uint8_t value = read_ahead_;
    read_ahead_ = vram_[address_];
    address_ = (address_ + 1) & (vram_size - 1);
    return value;
}

void Vdp::write_data(std::uint8_t value, std::uint64_t clock, std::uint16_t pc)
{
    access_vram(clock, pc);
    ++data_writes_;
    latch_pending_ = false;
    vram_[address_] = value;
    read_ahead_ = value;
    address_ = (address_ + 1) & (vram_size - 1);
}

std::uint8_t Vdp::read_status()
{
    const std::uint8_t value = status_;
    status_ &= static_cast<std::uint8_t>(~status_frame_flag);
    latch_pending_ = false;
    return value;
}

void Vdp::write_control(std::uint8_t value, std::uint64_t clock, std::uint16_t pc)
{
    if (!latch_pending_) {
        latch_ = value;
        latch_pending_ = true;
        return;
    }
    latch_pending_ = false;
    if (value & control_register_bit) {
        // Register write: the TMS9918 decodes three register bits, the V9938 six.
        const int index = value & (v9938_ ? 0x3F : 0x07);
        registers_[index] = latch_;
        return;
    }
    address_ = static_cast<std::uint16_t>(((value & 0x3F) << 8) | latch_);
    if ((value & control_write_address_bit) == 0) {  // read address: the VDP fetches the first byte at once
        access_vram(clock, pc);
        read_ahead_ = vram_[address_];
        address_ = (address_ + 1) & (vram_size - 1);
    } else {
        // A write address takes the VDP's next access slot as well: the
        // first data access must leave it the same time as after an access.
        last_access_ = any_access_ ? std::max(last_access_, clock) : clock;
        any_access_ = true;
    }
}

void Vdp::write_palette(std::uint8_t value)
{
    if (!v9938_)
        return;
    if (!palette_latch_pending_) {
        palette_latch_ = value;
        palette_latch_pending_ = true;
        return;
    }
    palette_latch_pending_ = false;
    // First byte 0RRR0BBB, second 00000GGG.
    std::uint8_t& index = registers_[vdp_register::palette_index];
    PaletteEntry& entry = palette_[index & 15];
    entry.red = (palette_latch_ >> 4) & 7;
    entry.blue = palette_latch_ & 7;
    entry.green = value & 7;
    index = (index + 1) & 15;
}

void Vdp::end_frame()
{
    status_ |= status_frame_flag;
    ++frame_count_;
}
