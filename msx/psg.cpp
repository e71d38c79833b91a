#include "psg.h"

namespace {
// The bits each register keeps (tone periods are 12 bits, noise 5, volumes 5).
constexpr std::array<std::uint8_t, 16> register_bits{0xFF, 0x0F, 0xFF, 0x0F, 0xFF, 0x0F, 0x1F, 0xFF,
                                                     0x1F, 0x1F, 0x1F, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF};
}  // namespace

void Psg::reset()
{
    registers_.fill(0);
    selected_ = 0;
    log_.clear();
}

void Psg::write(std::uint8_t value, std::uint64_t clock)
{
    registers_[selected_] = value & register_bits[selected_];
    log_.push_back({clock, selected_, value});
}

std::uint8_t Psg::read() const
{
    // Register 14 is the joystick port: nothing pressed, nothing connected.
    if (selected_ == psg_register::port_a)
        return 0x3F;
    return registers_[selected_];
}
