#pragma once
// The AY-3-8910 PSG as the MSX wires it: port 0xA0 selects a register, 0xA1
// writes it, 0xA2 reads it. Only the register file is modelled; the sound a
// cartridge makes is rebuilt afterwards from the log of register writes
// (psg_wav.h), which is all the playback engine's sound consists of.
#include <array>
#include <cstdint>
#include <vector>

#include "psg_write.h"

// The PSG's ports on the MSX.
inline constexpr std::uint8_t psg_select_port = 0xA0;
inline constexpr std::uint8_t psg_write_port = 0xA1;
inline constexpr std::uint8_t psg_read_port = 0xA2;

// The registers the machine and the sound output look at by number.
namespace psg_register {
inline constexpr std::uint8_t mixer = 7;
inline constexpr std::uint8_t volume_a = 8;  // then volume_b (9) and volume_c (10)
inline constexpr std::uint8_t volume_c = 10;
inline constexpr std::uint8_t port_a = 14;   // the joystick port
}  // namespace psg_register


class Psg {
public:
    void reset();

    void select(std::uint8_t value) { selected_ = value & 0x0F; }
    void write(std::uint8_t value, std::uint64_t clock);
    std::uint8_t read() const;

    std::uint8_t selected() const { return selected_; }
    const std::array<std::uint8_t, 16>& registers() const { return registers_; }

    // Every register write since reset (or since clear_log), oldest first.
    const std::vector<PsgWrite>& log() const { return log_; }
    void clear_log() { log_.clear(); }

private:
    std::array<std::uint8_t, 16> registers_{};
    std::uint8_t selected_ = 0;
    std::vector<PsgWrite> log_;
};
