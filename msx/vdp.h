#pragma once
// The VDP: a TMS9918 (MSX1) or the TMS9918-compatible part of a V9938 with
// its palette (MSX2 and later), as far as a SCREEN 2 cartridge uses it.
// Port 0x98 reads and writes VRAM at an auto-incrementing address; port 0x99
// takes two-byte commands (VRAM address or register write) through a latch
// and reads the status register, which clears the frame flag and the latch;
// port 0x9A (V9938 only) takes two-byte palette entries at the index set in
// register 16. At every frame end the frame flag goes up, and with IE0
// (register 1 bit 5) set the CPU's interrupt line follows it.
//
// A TMS9918 needs about 8 us (29 T-states) between VRAM accesses while it
// draws the screen, and as long from an address set-up to the next data
// access: a read address makes it fetch the first byte at once, which is an
// access of its own. Faster accesses are lost on a real machine. The model
// performs them anyway but records each one, so that tests can require none.
#include <array>
#include <cstdint>
#include <vector>

// The VDP's ports, as offsets from its data port (0x98 on most machines).
enum class VdpPort { data = 0, control = 1, palette = 2, indirect_register = 3 };

// The registers and bits the model decodes and the renderer reads.
namespace vdp_register {
inline constexpr int mode_1 = 1;          // display on, frame interrupt enable
inline constexpr int name_table = 2;      // base of the name table
inline constexpr int colour_table = 3;    // base and mask of the colour table
inline constexpr int pattern_table = 4;   // base and mask of the pattern table
inline constexpr int backdrop = 7;        // low 4 bits: the border colour
inline constexpr int palette_index = 16;  // V9938: the entry the palette port sets next
}  // namespace vdp_register
inline constexpr std::uint8_t mode_1_display_on = 0x40;
inline constexpr std::uint8_t mode_1_frame_interrupt = 0x20;  // IE0
inline constexpr std::uint8_t status_frame_flag = 0x80;
// The second byte of a control port command: a register number with this bit
// set, else the high address bits, with write_address_bit for a write address.
inline constexpr std::uint8_t control_register_bit = 0x80;
inline constexpr std::uint8_t control_write_address_bit = 0x40;

struct TooFastAccess {
    std::uint64_t clock = 0;  // T-state of this access
    std::uint32_t gap = 0;    // T-states since the previous VRAM access
    std::uint16_t pc = 0;     // address of the instruction that made it
};

struct PaletteEntry {
    std::uint8_t red = 0, green = 0, blue = 0;  // 0-7 each
};

class Vdp {
public:
    static constexpr std::size_t vram_size = 0x4000;
    static constexpr std::uint32_t min_access_gap = 29;
    static constexpr std::size_t too_fast_log_limit = 10000;

    explicit Vdp(bool v9938 = false);
    void reset();
    bool is_v9938() const { return v9938_; }

    // Port accesses; clock is the T-state of the access, pc the instruction's.
    std::uint8_t read_data(std::uint64_t clock, std::uint16_t pc);
    void write_data(std::uint8_t value, std::uint64_t clock, std::uint16_t pc);
    std::uint8_t read_status();
    void write_control(std::uint8_t value, std::uint64_t clock, std::uint16_t pc);
    void write_palette(std::uint8_t value);

    // Raised by the machine at the end of every frame.
    void end_frame();
    bool interrupt_line() const
    {
        return (status_ & status_frame_flag) != 0 && (registers_[vdp_register::mode_1] & mode_1_frame_interrupt) != 0;
    }

    // State, for tests and the renderer.
    const std::array<std::uint8_t, vram_size>& vram() const { return vram_; }
    std::array<std::uint8_t, vram_size>& vram() { return vram_; }
    std::uint8_t reg(int index) const { return registers_[index & 0x3F]; }
    std::uint8_t status() const { return status_; }   // peek, no side effect
    std::uint16_t address() const { return address_; }
    bool latch_pending() const { return latch_pending_; }
    const std::array<PaletteEntry, 16>& palette() const { return palette_; }

    // Frame ends since reset (each one raises the frame flag).
    std::uint64_t frame_count() const { return frame_count_; }
    // Bytes written through the data port since reset.
    std::uint64_t data_writes() const { return data_writes_; }

    // VRAM accesses (data port reads and writes, and read-address set-ups,
    // which fetch a byte) that came less than min_access_gap T-states after
    // the previous one or after a write-address set-up: all are counted, the
    // first too_fast_log_limit kept.
    std::uint64_t too_fast_count() const { return too_fast_count_; }
    const std::vector<TooFastAccess>& too_fast_log() const { return too_fast_log_; }
    void clear_too_fast_log();

private:
    void access_vram(std::uint64_t clock, std::uint16_t pc);

    bool v9938_;
    std::array<std::uint8_t, vram_size> vram_{};
    std::array<std::uint8_t, 64> registers_{};
    std::array<PaletteEntry, 16> palette_{};
    std::uint8_t status_ = 0;
    std::uint16_t address_ = 0;
    std::uint8_t latch_ = 0;
    bool latch_pending_ = false;
    std::uint8_t read_ahead_ = 0;
    std::uint8_t palette_latch_ = 0;
    bool palette_latch_pending_ = false;
    std::uint64_t frame_count_ = 0;
    std::uint64_t data_writes_ = 0;
    bool any_access_ = false;
    std::uint64_t last_access_ = 0;
    std::uint64_t too_fast_count_ = 0;
    std::vector<TooFastAccess> too_fast_log_;
};
