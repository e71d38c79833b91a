// The machine wires the chips to the Z80 and owns the clock. The MSX adds
// one wait state to every M1 cycle: libz80ex reports each opcode fetch
// (every prefix byte comes back from its own z80ex_step) with m1_state set,
// and the read callback stretches it there. A port access is timed as the
// clock at the start of the opcode plus the T-state within it.
#include "machine.h"

#include <z80ex/z80ex.h>

#include <vector>

#include "memory_map.h"
#include "msx_bios.h"

std::string check_machine_config(const MachineConfig& config)
{
    if (config.hz != 50 && config.hz != 60)
        return "the frame rate must be 50 or 60 Hz, not " + std::to_string(config.hz);
    const SlotId slot = config.cartridge_slot;
    if ((slot.primary != 1 && slot.primary != 2) || slot.secondary < -1 || slot.secondary > 3)
        return "the cartridge slot must be primary slot 1 or 2, or one of their sub-slots 0-3, not " +
               std::to_string(slot.primary) + "-" + std::to_string(slot.secondary);
    if (config.vdp_port % 4 != 0 || (config.vdp_port >= psg_select_port && config.vdp_port <= primary_slot_port + 3))
        return "the VDP ports must start at a multiple of 4 outside 0xA0-0xAB, not at " +
               std::to_string(config.vdp_port);
    const std::size_t largest = config.rom_type == RomType::k16 ? 256 * 0x4000 : 256 * 0x2000;
    if (config.cartridge.size() > largest)
        return "the cartridge has " + std::to_string(config.cartridge.size()) +
               " bytes, more than its mapper reaches (" + std::to_string(largest) + ")";
    return {};
}

bool primary_slot_expanded(const MachineConfig& config, int primary)
{
    if (primary == 3)
        return config.ram == RamLayout::expanded_slot3_0 ||
               (config.ram == RamLayout::standard && config.generation != MsxGeneration::msx1);
    return primary == config.cartridge_slot.primary && config.cartridge_slot.secondary >= 0;
}

struct Machine::Impl {
    explicit Impl(MachineConfig machine_config);
    ~Impl() { z80ex_destroy(cpu); }
    void reset();
    int step();
    void after_step();
    std::uint16_t pc() const { return z80ex_get_reg(cpu, regPC); }

    static Z80EX_BYTE read_memory(Z80EX_CONTEXT* cpu, Z80EX_WORD address, int m1_state, void* user);
    static void write_memory(Z80EX_CONTEXT* cpu, Z80EX_WORD address, Z80EX_BYTE value, void* user);
    static Z80EX_BYTE read_port(Z80EX_CONTEXT* cpu, Z80EX_WORD port, void* user);
    static void write_port(Z80EX_CONTEXT* cpu, Z80EX_WORD port, Z80EX_BYTE value, void* user);
    static Z80EX_BYTE read_interrupt_vector(Z80EX_CONTEXT* cpu, void* user);

    // The T-state of the access now being made by the current opcode.
    std::uint64_t access_clock() const { return clock + static_cast<unsigned>(z80ex_op_tstate(cpu)); }
    bool is_vdp_port(std::uint8_t port) const
    {
        return port >= config.vdp_port && port - config.vdp_port < 4;
    }
    VdpPort vdp_port_at(std::uint8_t port) const { return static_cast<VdpPort>(port - config.vdp_port); }
    void vdp_port_wait() const
    {
        if (config.vdp_wait)
            z80ex_w_states(cpu, 1);
    }

    MachineConfig config;
    MemoryMap memory;
    Vdp vdp;
    Psg psg;
    Z80EX_CONTEXT* cpu = nullptr;
    std::uint64_t frame_period;
    std::uint64_t clock = 0;
    std::uint64_t next_frame = 0;
    std::uint64_t interrupts = 0;
    std::uint16_t instruction_pc = 0;
    // Inside a run of DD/FD prefixes that step() has cut (see there).
    bool in_prefix_run = false;

    std::vector<std::uint8_t> watched = std::vector<std::uint8_t>(0x10000, 0);
    bool any_watch = false;
    std::vector<PcHit> hits;
    std::function<void(const PcHit&)> hit_callback;

    bool logging_ports = false;
    std::vector<PortWrite> port_log;
    std::function<void(const PortWrite&)> port_callback;
};

namespace {
// The BIOS as assembled, for the VDP at 0x98 and no slot expanded but
// slot 3, made to fit config: the version byte, EXPTBL's flags, and every
// VDP port operand and port byte moved to config's VDP ports.
std::vector<std::uint8_t> bios_image(const MachineConfig& config)
{
    std::vector<std::uint8_t> image(std::begin(msx_bios::bytes), std::end(msx_bios::bytes));
    image[msx_bios::symbols::msx_version] = static_cast<std::uint8_t>(config.generation);
    for (int primary = 0; primary < 4; ++primary)
        image[msx_bios::symbols::slot_expanded + static_cast<unsigned>(primary)] =
            primary_slot_expanded(config, primary) ? 0x80 : 0x00;
    const auto move_port = [&](std::size_t at) {
        image[at] = static_cast<std::uint8_t>(config.vdp_port + (image[at] - msx_bios::symbols::VDP_DATA));
    };
    move_port(msx_bios::symbols::vdp_read_port);
    move_port(msx_bios::symbols::vdp_write_port);
    for (std::size_t entry = msx_bios::symbols::vdp_port_operands;; entry += 2) {
        const std::size_t operand = image[entry] | static_cast<std::size_t>(image[entry + 1]) << 8;
        if (operand == 0)
            break;
        move_port(operand);
    }
    return image;
}
}  // namespace

Machine::Impl::Impl(MachineConfig machine_config)
    : config(std::move(machine_config)),
      memory(config, bios_image(config)),
      vdp(config.generation != MsxGeneration::msx1),
      frame_period(config.hz == 50 ? frame_tstates_50hz : frame_tstates_60hz)
{
    cpu = z80ex_create(read_memory, this, write_memory, this, read_port, this, write_port, this,
                       read_interrupt_vector, this);
    reset();
}

void Machine::Impl::reset()
{
    memory.reset();
    vdp.reset();
    psg.reset();
    z80ex_reset(cpu);
    clock = 0;
    next_frame = frame_period;
    interrupts = 0;
    in_prefix_run = false;
    hits.clear();
    port_log.clear();
}

Z80EX_BYTE Machine::Impl::read_memory(Z80EX_CONTEXT* cpu, Z80EX_WORD address, int m1_state, void* user)
{
    if (m1_state)
        z80ex_w_states(cpu, 1);
    return static_cast<Impl*>(user)->memory.read(address);
}

void Machine::Impl::write_memory(Z80EX_CONTEXT*, Z80EX_WORD address, Z80EX_BYTE value, void* user)
{
    static_cast<Impl*>(user)->memory.write(address, value);
}

Z80EX_BYTE Machine::Impl::read_port(Z80EX_CONTEXT*, Z80EX_WORD port, void* user)
{
    Impl& m = *static_cast<Impl*>(user);
    const auto low = static_cast<std::uint8_t>(port & 0xFF);
    if (m.is_vdp_port(low)) {
        m.vdp_port_wait();
        switch (m.vdp_port_at(low)) {
        case VdpPort::data:
            return m.vdp.read_data(m.access_clock(), m.instruction_pc);
        case VdpPort::control:
            return m.vdp.read_status();
        default:
            return 0xFF;
        }
    }
    switch (low) {
    case psg_read_port:
        return m.psg.read();
    case primary_slot_port:
        return m.memory.primary();
    default:
        return 0xFF;
    }
}

void Machine::Impl::write_port(Z80EX_CONTEXT*, Z80EX_WORD port, Z80EX_BYTE value, void* user)
{
    Impl& m = *static_cast<Impl*>(user);
    const auto low = static_cast<std::uint8_t>(port & 0xFF);
    const bool vdp_port = m.is_vdp_port(low);
    if (vdp_port)
        m.vdp_port_wait();
    const std::uint64_t at = m.access_clock();
    if (vdp_port) {
        switch (m.vdp_port_at(low)) {
        case VdpPort::data:
            m.vdp.write_data(value, at, m.instruction_pc);
            break;
        case VdpPort::control:
            m.vdp.write_control(value, at, m.instruction_pc);
            break;
        case VdpPort::palette:
            m.vdp.write_palette(value);
            break;
        case VdpPort::indirect_register:
            break;  // not modelled
        }
    }
    switch (low) {
    case psg_select_port:
        m.psg.select(value);
        break;
    case psg_write_port:
        m.psg.write(value, at);
        break;
    case primary_slot_port:
        m.memory.set_primary(value);
        break;
    default:
        break;
    }
    if (m.logging_ports || m.port_callback) {
        const PortWrite write{at, low, value, m.instruction_pc};
        if (m.logging_ports)
            m.port_log.push_back(write);
        if (m.port_callback)
            m.port_callback(write);
    }
}

Z80EX_BYTE Machine::Impl::read_interrupt_vector(Z80EX_CONTEXT*, void*)
{
    return 0xFF;  // nothing drives the bus: IM 0 runs RST 38H, as IM 1 does
}

int Machine::Impl::step()
{
    const std::uint64_t start = clock;
    int accepted = 0;
    if (vdp.interrupt_line() && !in_prefix_run)
        accepted = z80ex_int(cpu);
    if (accepted > 0) {
        // The acknowledge cycle is an M1 cycle too.
        clock += static_cast<unsigned>(accepted) + 1;
        ++interrupts;
    } else {
        // No instruction takes more than three fetches (DD CB d op), but
        // memory full of DD or FD bytes is one endless run of prefixes, in
        // which the CPU takes no interrupt while time goes on. Such a run is
        // cut into steps, so that every step, and so every run, ends.
        constexpr int fetches_per_step = 4;
        if (!in_prefix_run)
            instruction_pc = pc();
        int fetches = 0;
        do {
            clock += static_cast<unsigned>(z80ex_step(cpu));
        } while (z80ex_last_op_type(cpu) != 0 && ++fetches < fetches_per_step);
        in_prefix_run = z80ex_last_op_type(cpu) != 0;
    }
    after_step();
    return static_cast<int>(clock - start);
}

void Machine::Impl::after_step()
{
    if (clock >= next_frame) {
        vdp.end_frame();
        next_frame += frame_period;
    }
    if (any_watch) {
        const std::uint16_t at = pc();
        if (watched[at]) {
            const PcHit hit{at, clock};
            hits.push_back(hit);
            if (hit_callback)
                hit_callback(hit);
        }
    }
}

// ---------------------------------------------------------------------------

Machine::Machine(MachineConfig config) : impl_(std::make_unique<Impl>(std::move(config))) {}
Machine::~Machine() = default;
Machine::Machine(Machine&&) noexcept = default;
Machine& Machine::operator=(Machine&&) noexcept = default;

const MachineConfig& Machine::config() const { return impl_->config; }
void Machine::reset() { impl_->reset(); }

bool Machine::boot()
{
    const std::vector<std::uint8_t>& rom = impl_->config.cartridge;
    if (rom.size() < 4)
        return false;
    const auto init = static_cast<std::uint16_t>(rom[2] | rom[3] << 8);
    return run_until_pc(init, msx_clock_hz);
}

std::uint64_t Machine::clock() const { return impl_->clock; }
int Machine::step() { return impl_->step(); }

void Machine::run_for(std::uint64_t tstates)
{
    const std::uint64_t end = impl_->clock + tstates;
    while (impl_->clock < end)
        impl_->step();
}

bool Machine::run_until_pc(std::uint16_t address, std::uint64_t limit)
{
    const std::uint64_t end = impl_->clock + limit;
    do {
        impl_->step();
        if (impl_->pc() == address)
            return true;
    } while (impl_->clock < end);
    return false;
}

std::uint64_t Machine::interrupts_taken() const { return impl_->interrupts; }

void Machine::watch_pc(std::uint16_t address)
{
    impl_->watched[address] = 1;
    impl_->any_watch = true;
}

void Machine::unwatch_all()
{
    std::fill(impl_->watched.begin(), impl_->watched.end(), 0);
    impl_->any_watch = false;
}

const std::vector<PcHit>& Machine::pc_hits() const { return impl_->hits; }
void Machine::clear_pc_hits() { impl_->hits.clear(); }
void Machine::on_pc_hit(std::function<void(const PcHit&)> callback) { impl_->hit_callback = std::move(callback); }

void Machine::log_port_writes(bool enable) { impl_->logging_ports = enable; }
const std::vector<PortWrite>& Machine::port_writes() const { return impl_->port_log; }
void Machine::clear_port_writes() { impl_->port_log.clear(); }
void Machine::on_port_write(std::function<void(const PortWrite&)> callback)
{
    impl_->port_callback = std::move(callback);
}

std::uint8_t Machine::peek(std::uint16_t address) const { return impl_->memory.read(address); }
void Machine::write(std::uint16_t address, std::uint8_t value) { impl_->memory.write(address, value); }
std::span<std::uint8_t> Machine::ram() { return impl_->memory.ram(); }
std::span<const std::uint8_t> Machine::ram() const { return impl_->memory.ram(); }
std::uint8_t Machine::read_ram(std::uint16_t address) const { return impl_->memory.ram()[address]; }
void Machine::write_ram(std::uint16_t address, std::uint8_t value) { impl_->memory.ram()[address] = value; }

void Machine::load_ram(std::uint16_t address, std::span<const std::uint8_t> bytes)
{
    for (std::uint8_t byte : bytes)
        impl_->memory.ram()[address++] = byte;
}

std::uint8_t Machine::primary_slot_register() const { return impl_->memory.primary(); }
void Machine::set_primary_slot_register(std::uint8_t value) { impl_->memory.set_primary(value); }
std::uint8_t Machine::secondary_slot_register(int primary) const { return impl_->memory.secondary(primary); }
SlotId Machine::slot_of_page(int page) const { return impl_->memory.slot_of_page(page & 3); }
bool Machine::slot3_expanded() const { return impl_->memory.expanded(3); }
int Machine::cartridge_bank(std::uint16_t address) const { return impl_->memory.cartridge_bank(address); }
bool Machine::scc_enabled() const { return impl_->memory.scc_enabled(); }

CpuRegisters Machine::registers() const
{
    Z80EX_CONTEXT* cpu = impl_->cpu;
    CpuRegisters r;
    r.af = z80ex_get_reg(cpu, regAF);
    r.bc = z80ex_get_reg(cpu, regBC);
    r.de = z80ex_get_reg(cpu, regDE);
    r.hl = z80ex_get_reg(cpu, regHL);
    r.af2 = z80ex_get_reg(cpu, regAF_);
    r.bc2 = z80ex_get_reg(cpu, regBC_);
    r.de2 = z80ex_get_reg(cpu, regDE_);
    r.hl2 = z80ex_get_reg(cpu, regHL_);
    r.ix = z80ex_get_reg(cpu, regIX);
    r.iy = z80ex_get_reg(cpu, regIY);
    r.sp = z80ex_get_reg(cpu, regSP);
    r.pc = z80ex_get_reg(cpu, regPC);
    r.i = static_cast<std::uint8_t>(z80ex_get_reg(cpu, regI));
    r.r = static_cast<std::uint8_t>((z80ex_get_reg(cpu, regR) & 0x7F) | (z80ex_get_reg(cpu, regR7) & 0x80));
    r.im = static_cast<std::uint8_t>(z80ex_get_reg(cpu, regIM));
    r.iff1 = z80ex_get_reg(cpu, regIFF1) != 0;
    r.iff2 = z80ex_get_reg(cpu, regIFF2) != 0;
    return r;
}

void Machine::set_registers(const CpuRegisters& r)
{
    Z80EX_CONTEXT* cpu = impl_->cpu;
    z80ex_set_reg(cpu, regAF, r.af);
    z80ex_set_reg(cpu, regBC, r.bc);
    z80ex_set_reg(cpu, regDE, r.de);
    z80ex_set_reg(cpu, regHL, r.hl);
    z80ex_set_reg(cpu, regAF_, r.af2);
    z80ex_set_reg(cpu, regBC_, r.bc2);
    z80ex_set_reg(cpu, regDE_, r.de2);
    z80ex_set_reg(cpu, regHL_, r.hl2);
    z80ex_set_reg(cpu, regIX, r.ix);
    z80ex_set_reg(cpu, regIY, r.iy);
    z80ex_set_reg(cpu, regSP, r.sp);
    z80ex_set_reg(cpu, regPC, r.pc);
    z80ex_set_reg(cpu, regI, r.i);
    z80ex_set_reg(cpu, regR, r.r & 0x7F);
    z80ex_set_reg(cpu, regR7, r.r & 0x80);
    z80ex_set_reg(cpu, regIM, r.im);
    z80ex_set_reg(cpu, regIFF1, r.iff1 ? 1 : 0);
    z80ex_set_reg(cpu, regIFF2, r.iff2 ? 1 : 0);
}

void Machine::set_pc(std::uint16_t pc) { z80ex_set_reg(impl_->cpu, regPC, pc); }
void Machine::set_sp(std::uint16_t sp) { z80ex_set_reg(impl_->cpu, regSP, sp); }

Vdp& Machine::vdp() { return impl_->vdp; }
const Vdp& Machine::vdp() const { return impl_->vdp; }
Psg& Machine::psg() { return impl_->psg; }
const Psg& Machine::psg() const { return impl_->psg; }
