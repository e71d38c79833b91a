#include "paced_frame_loop.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "block_look.h"
#include "draw_chains.h"
#include "frame_record.h"
#include "frame_timing.h"

namespace {

// A tick of make's engine, less what its interrupt takes of it.
constexpr double tick_cycles = static_cast<double>(frame_tstates_60hz - make_engine_interrupt_tstates);

// A redraw must bring a block at least this much nearer to its source (in
// look_distance units: half a just noticeable step over the whole block) to
// be worth its bytes and its time; below that the picture only shimmers
// with the source's noise.
constexpr float worth_gain = 4.0f;
// A smaller gain still takes a block while it adds no tick to the frame
// (an eighth of a step over the block: less would redraw the source's noise).
constexpr float free_gain = 1.0f;

// A picture of the series, decoded, with the look of each block of the
// picture area and of the same block of its source.
struct PacedPicture {
    std::int32_t number = -1;
    FrameSources sources;
    std::vector<BlockLook> picture_look;  // by block b = by × 32 + bx
    std::vector<BlockLook> source_look;
};

class PictureCache {
public:
    PictureCache(const FrameLoopInputs& in, BuilderWorkspace& work, const BlockLookMaker& looks)
        : in_(in), work_(work), looks_(looks)
    {
    }

    // The picture of that number, loaded when not held; nothing when a file
    // failed to load (fault says which).
    const PacedPicture* get(std::int32_t number, Fault& fault)
    {
        for (const auto& held : held_)
            if (held->number == number) return held.get();
        std::unique_ptr<PacedPicture> picture;
        if (!spare_.empty()) {
            picture = std::move(spare_.back());
            spare_.pop_back();
        } else {
            picture = std::make_unique<PacedPicture>();
        }
        fault = in_.pictures.load(number, *work_.expansion, geometry_.columns > 0 ? &geometry_ : nullptr,
                                  picture->sources);
        work_.pool.pool_release_all();
        if (fault.failed()) return nullptr;
        const PictureGeometry& g = picture->sources.geometry;
        geometry_ = g;
        picture->number = number;
        picture->picture_look.resize(screen_blocks);
        picture->source_look.resize(screen_blocks);
        for (std::int32_t by = 0; by < g.rows; ++by)
            for (std::int32_t bx = 0; bx < g.columns; ++bx) {
                const auto b = static_cast<std::size_t>(by * 32 + bx);
                picture->picture_look[b] = looks_.of_colours(picture->sources.blocks.blocks[b].data());
                picture->source_look[b] = looks_.of_bitmap(picture->sources.current, bx, by);
            }
        held_.push_back(std::move(picture));
        return held_.back().get();
    }

    // Lets go of the pictures numbered below first: time only moves on.
    void drop_before(std::int32_t first)
    {
        for (auto& held : held_)
            if (held->number < first) spare_.push_back(std::move(held));
        std::erase(held_, nullptr);
    }

    const PictureGeometry& geometry() const { return geometry_; }

private:
    const FrameLoopInputs& in_;
    BuilderWorkspace& work_;
    const BlockLookMaker& looks_;
    PictureGeometry geometry_;
    std::vector<std::unique_ptr<PacedPicture>> held_, spare_;
};

// How the image's room for frame records is spent over the clip: a reserve
// for redrawing whole pictures at once (the first one, and hard cuts), and
// the rest evenly over the ticks. However small the image, the reserve holds
// one whole picture when the room does, so that the clip never starts half
// drawn.
class RoomPlan {
public:
    RoomPlan(std::int64_t room, std::int64_t whole_record, std::int32_t total_ticks)
        : room_(std::max<std::int64_t>(room, 0)),
          reserve_(std::min(room_, std::max(std::min(2 * whole_record, room_ / 4), whole_record))),
          per_tick_(static_cast<double>(room_ - reserve_) / (total_ticks + 1))
    {
    }
    // Bytes the records may have taken by the time tick w is over.
    std::int64_t allowed_by(double w) const
    {
        return std::min(room_, reserve_ + static_cast<std::int64_t>(per_tick_ * w));
    }

private:
    std::int64_t room_;
    std::int64_t reserve_;
    double per_tick_;
};

struct Candidate {
    float gain;
    std::uint16_t block;
    std::uint8_t parts;  // the tables its redraw writes
    const PacedPicture* picture;
};

// When every line of block b shows a single colour, the colour bytes that
// show the block so over any pattern (that colour in both halves).
std::optional<std::array<std::uint8_t, 8>> one_colour_lines(const ScreenPicture& picture, std::size_t b)
{
    std::array<std::uint8_t, 8> colours{};
    for (std::size_t n = 0; n < 8; ++n) {
        const std::uint8_t pattern = picture.pattern[b * 8 + n], colour = picture.colour[b * 8 + n];
        const unsigned shown = pattern == 0xFF || colour >> 4 == (colour & 15) ? colour >> 4
                               : pattern == 0x00                            ? colour & 15
                                                                            : 16;
        if (shown == 16) return std::nullopt;
        colours[n] = static_cast<std::uint8_t>(shown << 4 | shown);
    }
    return colours;
}

// The tables a redraw of block b must write to turn the screen's bytes into
// the picture's: a block of one colour a line needs only its colours.
std::uint8_t parts_to_draw(const ScreenPicture& screen, const ScreenPicture& picture, std::size_t b)
{
    if (one_colour_lines(picture, b)) return colour_part;
    const bool patterns = std::memcmp(&screen.pattern[b * 8], &picture.pattern[b * 8], 8) != 0;
    const bool colours = std::memcmp(&screen.colour[b * 8], &picture.colour[b * 8], 8) != 0;
    return patterns && !colours ? pattern_part : !patterns && colours ? colour_part : both_parts;
}

}  // namespace

// A refill copies 34 bytes a step and 4 more into a half of the sound
// buffer, which holds 60 steps' worth. They must last from the copy's start
// to the end of the next refill, where the engine moves on to the half that
// one fills: the rest of this refill (two samples a step), the record's
// drawing (two a block), the wait for the next record's tick (a sample every
// 509 T-states, for up to a 50 Hz frame past the record's ticks: a 50 Hz
// machine counts its 60 Hz ticks 1.2 at a time) and the next refill, of 60
// steps at most; the fixed parts' samples and a few more spare.
constexpr std::int32_t most_refill_steps = 60;
constexpr std::int64_t spare_samples = 16;

namespace {

// The tables hold draw times in steps of this many T-states, rounded up.
constexpr std::int64_t cost_step = 64;

std::size_t cost_index(std::int64_t draw_cycles)
{
    return static_cast<std::size_t>((draw_cycles + cost_step - 1) / cost_step);
}

}  // namespace

PacedRecordCost::PacedRecordCost(const BuildParameters& p, std::int32_t area_blocks)
    : minimum_duration_(std::min(p.frame_ticks, 9)), draw_time_factor_(p.draw_time_factor)
{
    // Both are asked for every candidate block of every record. No record
    // draws for longer than every block of the area listed.
    const std::size_t steps = cost_index(make_block_tstates * std::int64_t{area_blocks}) + 1;
    ticks_.reserve(steps);
    refill_steps_.reserve(steps);
    for (std::size_t k = 0; k < steps; ++k) {
        const auto draw_cycles = static_cast<std::int64_t>(k) * cost_step;
        ticks_.push_back(settled_ticks(draw_cycles, 0.0));
        refill_steps_.push_back(refill_steps(draw_cycles, ticks_.back()));
    }
}

std::int64_t PacedRecordCost::busy_cycles(std::int64_t draw_cycles, std::int32_t refill_steps) const
{
    return make_cycle_fixed_tstates + refill_step_cycles * refill_steps + draw_cycles;
}

std::int32_t PacedRecordCost::refill_steps(std::int64_t draw_cycles, std::int32_t duration) const
{
    const auto copied = static_cast<std::int64_t>(sound_bytes_per_refill_step);
    // Drawing sends a sample at least every 514 T-states on average (a
    // run's periods; a listed block's two take 1031).
    const std::int64_t drawn_samples = (draw_cycles + make_run_period_tstates - 1) / make_run_period_tstates;
    for (std::int32_t steps = 1; steps <= most_refill_steps; ++steps) {
        // The engine's own cycles, without interrupts, are the least it can
        // be busy: the wait that follows is then the longest.
        const std::int64_t waiting = std::int64_t{duration} * static_cast<std::int64_t>(frame_tstates_60hz) +
                                     static_cast<std::int64_t>(frame_tstates_50hz) -
                                     busy_cycles(draw_cycles, steps);
        const std::int64_t wait_samples = std::max<std::int64_t>(waiting, 0) / sample_period_tstates + 1;
        const std::int64_t played = 2 * steps + drawn_samples + wait_samples + 2 * most_refill_steps + spare_samples;
        if (copied * steps + 4 >= played) return steps;
    }
    return 0;
}

std::int32_t PacedRecordCost::settled_ticks(std::int64_t draw_cycles, double extra_cycles) const
{
    // A longer duration waits longer and asks for a longer refill, which
    // may ask for a longer duration again: up until it settles.
    std::int32_t duration = minimum_duration_;
    for (;;) {
        const std::int32_t steps = std::max(refill_steps(draw_cycles, duration), 1);
        const double cycles = static_cast<double>(busy_cycles(draw_cycles, steps)) * draw_time_factor_ +
                              sample_period_tstates + extra_cycles;
        const auto needed = std::max(static_cast<std::int32_t>(std::ceil(cycles / tick_cycles)), minimum_duration_);
        if (needed <= duration) return duration;
        duration = needed;
    }
}

bool PacedRecordCost::lasts(std::int64_t draw_cycles, std::int32_t duration) const
{
    const std::int32_t steps = refill_steps(draw_cycles, duration);
    return steps > 0 && static_cast<double>(busy_cycles(draw_cycles, steps)) * draw_time_factor_ +
                                sample_period_tstates <=
                            duration * tick_cycles;
}

std::int32_t PacedRecordCost::ticks(std::int64_t draw_cycles) const
{
    return ticks_[std::min(cost_index(draw_cycles), ticks_.size() - 1)];
}

std::int32_t PacedRecordCost::settled_refill_steps(std::int64_t draw_cycles) const
{
    return refill_steps_[std::min(cost_index(draw_cycles), refill_steps_.size() - 1)];
}

std::int32_t PacedRecordCost::first_ticks(std::int64_t draw_cycles) const
{
    return settled_ticks(draw_cycles, tick_cycles);
}

double PacedRecordCost::half_drawn_ticks(std::int64_t draw_cycles) const
{
    const std::int32_t steps = std::max(settled_refill_steps(draw_cycles), 1);
    return static_cast<double>(first_block_cycles(steps) + draw_cycles / 2) / tick_cycles;
}

std::int32_t lead_in_pictures(const BuildForm& form, std::int32_t columns, std::int32_t rows, double picture_rate)
{
    BuildParameters p;
    read_number_fields(form, p);
    read_choices(form, p);
    // The records that draw the first picture whole are over before the
    // lead-in's pictures are; each draws as long as its longest duration
    // allows.
    const PacedRecordCost cost(p, columns * rows);
    const std::int64_t whole = whole_area_cost(columns, rows).cycles;
    std::int64_t per_record = 0;
    while (per_record < whole && cost.settled_refill_steps(per_record + cost_step) > 0)
        per_record += cost_step;
    const std::int64_t records = per_record > 0 ? (whole + per_record - 1) / per_record : 1;
    const double whole_picture_ticks = static_cast<double>(records * cost.ticks((whole + records - 1) / records));
    return static_cast<std::int32_t>(std::ceil(whole_picture_ticks * picture_rate / 60.0 - 1e-9));
}

namespace {

// Where a block's time on screen is taken to have its middle, in record
// durations after its drawing.
constexpr double on_screen_middle = 0.625;

// Chooses the blocks of each paced record: for the frame due at a tick, the
// blocks worth a redraw, the greatest gains first, as many as the room plan
// allows; then applies the choice to what the screen shows.
class PacedChooser {
public:
    // drawn: what the screen shows, as take_chosen keeps it.
    PacedChooser(const FrameLoopInputs& in, BuilderWorkspace& work, const BlockLookMaker& looks,
                 PictureCache& cache, const PictureGeometry& geometry, const PacedRecordCost& cost,
                 const ScreenPicture& drawn)
        : in_(in),
          p_(in.parameters),
          cache_(cache),
          geometry_(geometry),
          cost_(cost),
          area_blocks_(geometry.columns * geometry.rows),
          whole_(whole_area_cost(geometry.columns, geometry.rows)),
          plan_(std::int64_t{in.rom_size} - in.data_start - sound_needed(in.total_ticks, in.sound_file_length),
                listed_record_bytes(whole_.bytes), in.total_ticks),
          shadow_(*work.shadow),
          changed_(*work.changed),
          drawn_(drawn),
          shown_look_(screen_blocks, looks.of_colours(work.shadow->blocks[0].data())),
          drawn_at_(static_cast<std::size_t>(area_blocks_))
    {
        candidates_.reserve(screen_blocks);
    }

    std::int32_t area_blocks() const { return area_blocks_; }
    // What drawing every block of the area costs.
    const DrawCost& whole() const { return whole_; }
    // What drawing the blocks chosen last costs.
    const DrawCost& chosen() const { return chains_.total(); }

    // The changed blocks of the frame due at tick w, records written up to
    // write_position: guessed from the last frame first, then again from this
    // frame's own choice until its duration settles. False when a picture
    // failed to load (fault says which).
    bool choose_frame(std::int32_t w, std::int32_t write_position, Fault& fault)
    {
        // (A look ahead may have chosen this frame already.)
        if (w == chosen_at_ && write_position == chosen_after_) return true;
        chosen_at_ = w;
        chosen_after_ = write_position;
        // The first guess is a whole redraw: a cut then starts to be drawn
        // before its moment, as far as the drawing takes, and lands half
        // drawn on time. (From a quiet stretch's empty records it would
        // otherwise start only at its moment.)
        as_whole_redraw(w);
        double duration = ticks_of(w, whole_.cycles);
        for (int pass = 0; pass < 3; ++pass) {
            if (!gather(w, duration, fault)) return false;
            const std::int64_t chosen = choose(w, write_position);
            const double chosen_duration = ticks_of(w, chosen);
            as_chosen(w, chosen);
            if (chosen_duration == duration) break;
            duration = chosen_duration;
        }
        return true;
    }

    // The chosen blocks go on screen: the bytes they write into drawn (the
    // screen's patterns stay under a block of one colour a line), and into
    // the record's list in the order the engine draws them.
    void take_chosen(ScreenPicture& drawn)
    {
        chosen_at_ = -1;
        for (const Candidate& candidate : candidates_) {
            if (!changed_.flags[candidate.block]) continue;
            const std::size_t b = candidate.block;
            const ScreenPicture& picture = candidate.picture->sources.picture;
            if (const auto colours = one_colour_lines(picture, b)) {
                std::copy(colours->begin(), colours->end(), &drawn.colour[b * 8]);
            } else {
                std::memcpy(&drawn.pattern[b * 8], &picture.pattern[b * 8], 8);
                std::memcpy(&drawn.colour[b * 8], &picture.colour[b * 8], 8);
            }
            shadow_.blocks[b] = candidate.picture->sources.blocks.blocks[b];
            shown_look_[b] = candidate.picture->picture_look[b];
        }
        for (std::int32_t by = 0; by < geometry_.rows; ++by)
            for (std::int32_t bx = 0; bx < geometry_.columns; ++bx)
                if (const auto b = static_cast<std::uint16_t>(by * 32 + bx); changed_.flags[b])
                    changed_.order[changed_.count++] = b;
    }

    // The draw cycles of a record that would bring every block the picture
    // of that number changes, and whose look it brings nearer its source,
    // onto the screen as it is now; -1 when the picture failed to load
    // (fault says which).
    std::int64_t redraw_cycles(std::int32_t number, Fault& fault)
    {
        const PacedPicture* picture = cache_.get(std::min(number, p_.last_number), fault);
        if (picture == nullptr) return -1;
        ChainCosts costs;
        costs.clear();
        for (std::int32_t i = 0; i < area_blocks_; ++i) {
            const std::uint16_t b = block_of(i);
            if (picture->sources.blocks.blocks[b] != shadow_.blocks[b] && gain_of(*picture, b) >= free_gain)
                costs.add(b, parts_to_draw(drawn_, picture->sources.picture, b));
        }
        return costs.total().cycles;
    }

    // A record's duration, for its draw cycles: the first one begins after
    // the interrupt that starts the engine's clock.
    std::int32_t ticks_of(std::int32_t w, std::int64_t draw_cycles) const
    {
        return w == 0 ? cost_.first_ticks(draw_cycles) : cost_.ticks(draw_cycles);
    }

    // The record's refill steps, with its duration.
    std::int32_t refill_steps_of(std::int32_t w, std::int64_t draw_cycles) const
    {
        return w == 0 ? cost_.refill_steps(draw_cycles, cost_.first_ticks(draw_cycles))
                      : cost_.settled_refill_steps(draw_cycles);
    }

private:
    // From the record's tick to its first block's sample.
    std::int64_t first_block_cycles(std::int32_t w, std::int64_t draw_cycles) const
    {
        return PacedRecordCost::first_block_cycles(std::max(refill_steps_of(w, draw_cycles), 1));
    }

    // How much nearer its source block b comes when the picture's block
    // replaces what the screen shows.
    float gain_of(const PacedPicture& picture, std::uint16_t b) const
    {
        return look_distance(shown_look_[b], picture.source_look[b]) -
               look_distance(picture.picture_look[b], picture.source_look[b]);
    }

    std::uint16_t block_of(std::int32_t i) const
    {
        return static_cast<std::uint16_t>(i / geometry_.columns * 32 + i % geometry_.columns);
    }

    // When each block of the area is drawn, in ticks after the frame's start,
    // if the record redraws every block: the engine spends its time on
    // changed blocks alone, each taken to cost its share of its chain's.
    void as_whole_redraw(std::int32_t w)
    {
        const double first = static_cast<double>(first_block_cycles(w, whole_.cycles));
        const double each = static_cast<double>(whole_.cycles) / area_blocks_;
        for (std::int32_t i = 0; i < area_blocks_; ++i)
            drawn_at_[static_cast<std::size_t>(i)] = (first + i * each) / tick_cycles;
    }

    // The same from the blocks now chosen.
    void as_chosen(std::int32_t w, std::int64_t chosen)
    {
        auto cycles = static_cast<double>(first_block_cycles(w, chosen));
        for (std::int32_t i = 0; i < area_blocks_;) {
            std::int32_t chain = 0;
            std::uint8_t parts = 0;
            while (i + chain < area_blocks_ && changed_.flags[block_of(i + chain)] &&
                   (chain == 0 || block_of(i + chain) == block_of(i + chain - 1) + 1))
                parts = static_cast<std::uint8_t>(parts | changed_.parts[block_of(i + chain++)]);
            if (chain == 0) {
                drawn_at_[static_cast<std::size_t>(i++)] = cycles / tick_cycles;
                continue;
            }
            const double each = static_cast<double>(chain_cost(chain, parts).cycles) / chain;
            for (std::int32_t k = 0; k < chain; ++k, ++i) {
                drawn_at_[static_cast<std::size_t>(i)] = cycles / tick_cycles;
                cycles += each;
            }
        }
    }

    // The candidates of a frame due at tick due that lasts duration ticks: each
    // block taken from the picture due in the middle of its time on screen,
    // worth a redraw when that brings it nearer to its source. A block stays
    // on screen until a later record redraws it, at least the record's
    // duration and often longer: its middle is taken five eighths of the
    // duration after its drawing.
    bool gather(std::int32_t due, double duration, Fault& fault)
    {
        candidates_.clear();
        std::int32_t earliest = p_.last_number;
        for (std::int32_t i = 0; i < area_blocks_; ++i) {
            const double centre = std::min(due + drawn_at_[static_cast<std::size_t>(i)] + duration * on_screen_middle,
                                           static_cast<double>(in_.total_ticks));
            const auto number = std::min(
                static_cast<std::int32_t>(p_.first_number + centre * p_.picture_rate / 60.0), p_.last_number);
            earliest = std::min(earliest, number);
            const PacedPicture* picture = cache_.get(number, fault);
            if (picture == nullptr) return false;
            const std::uint16_t b = block_of(i);
            if (picture->sources.blocks.blocks[b] == shadow_.blocks[b]) continue;
            const float gain = gain_of(*picture, b);
            if (gain >= free_gain)
                candidates_.push_back({gain, b, parts_to_draw(drawn_, picture->sources.picture, b), picture});
        }
        cache_.drop_before(earliest);
        std::sort(candidates_.begin(), candidates_.end(), [](const Candidate& x, const Candidate& y) {
            return x.gain > y.gain || (x.gain == y.gain && x.block < y.block);
        });
        return true;
    }

    // The greatest gains first, as many as the room planned by the end of
    // the frame allows; small gains only while they add no tick. Returns
    // the draw cycles of the blocks chosen.
    std::int64_t choose(std::int32_t due, std::int32_t write_position)
    {
        changed_.clear();
        chains_.clear();
        for (const Candidate& candidate : candidates_) {
            const DrawCost more = chains_.with(candidate.block, candidate.parts);
            const std::int32_t t_more = ticks_of(due, more.cycles);
            if (candidate.gain < worth_gain && t_more > ticks_of(due, chains_.total().cycles)) break;
            if (refill_steps_of(due, more.cycles) == 0) break;
            if (write_position + listed_record_bytes(more.bytes) > plan_.allowed_by(due + t_more)) break;
            changed_.flags[candidate.block] = true;
            changed_.parts[candidate.block] = candidate.parts;
            chains_.add(candidate.block, candidate.parts);
        }
        return chains_.total().cycles;
    }

    const FrameLoopInputs& in_;
    const BuildParameters& p_;
    PictureCache& cache_;
    const PictureGeometry geometry_;
    const PacedRecordCost& cost_;
    const std::int32_t area_blocks_;
    const DrawCost whole_;
    const RoomPlan plan_;
    ChainCosts chains_;
    ScreenShadow& shadow_;
    ChangedBlocks& changed_;
    const ScreenPicture& drawn_;
    std::vector<BlockLook> shown_look_;  // what the screen shows, by block
    std::vector<double> drawn_at_;
    std::vector<Candidate> candidates_;
    std::int32_t chosen_at_ = -1, chosen_after_ = -1;  // the frame the choice is for
};

// How long before a picture's moment its redraw must begin to land half
// drawn on time, and whether it changes anything at all.
struct PictureLead {
    double ticks = 0.0;
    bool changes = false;
};

// A record that changes nothing lasts until the redraw of the next picture
// that changes something, begun at its end, would be half drawn when that
// picture is due, so that the records after a quiet stretch start as
// pictures do: a cut is then drawn at the same moment of its picture however
// the records before it fell, and lands half drawn on time. Such a record
// may end sooner than records otherwise do, so that the next picture is not
// missed. A record that changes little before a cut holds until then too.
// lead(k) tells of picture k (nothing when a picture failed to load);
// max_lead is the longest any lead can be.
std::optional<std::int32_t> hold_to_next_picture(const BuildParameters& p, const PacedRecordCost& cost,
                                                 const std::function<std::optional<PictureLead>(std::int32_t)>& lead,
                                                 double max_lead, std::int32_t total_ticks, std::int32_t w,
                                                 std::int64_t draw_cycles, WrittenRecord& record)
{
    const double ticks_per_picture = 60.0 / p.picture_rate;
    const std::int32_t least = draw_cycles == 0 ? 1 : record.duration;
    // The longest the record can last before the sound it refilled runs out.
    std::int32_t longest = record.duration;
    while (longest < 255 && cost.refill_steps(draw_cycles, longest + 1) > 0) ++longest;
    const auto hold = [&](std::int32_t held) -> std::int32_t {
        if (held == record.duration || cost.refill_steps(draw_cycles, held) == 0) return record.duration;
        set_listed_duration(record, held);
        return held;
    };
    // The first picture that changes something and whose redraw would begin
    // at the record's least end or later, and that the record's own drawing
    // and refill leave time for; one too far off for the sound is reached by
    // the record after this one.
    const double first = std::floor((w + least + max_lead) / ticks_per_picture) - 1.0;
    for (double k = first;; k += 1.0) {
        const std::optional<PictureLead> picture = lead(static_cast<std::int32_t>(k));
        if (!picture) return std::nullopt;
        const auto start = static_cast<std::int32_t>(std::lround(k * ticks_per_picture - picture->ticks));
        const std::int32_t held = start - w;
        if (held < least || (held < record.duration && !cost.lasts(draw_cycles, held))) continue;
        if (w + held > total_ticks || held > 2 * longest) break;
        if (!picture->changes) continue;
        return hold(held > longest ? std::max(std::min(held - longest, longest), least) : held);
    }
    // None before the clip's end (or far off): the next picture, as if it
    // were a whole redraw.
    for (double k = first;; k += 1.0) {
        const std::int32_t held = static_cast<std::int32_t>(std::lround(k * ticks_per_picture - max_lead)) - w;
        if (held < least || (held < record.duration && !cost.lasts(draw_cycles, held))) continue;
        return hold(held);
    }
}

}  // namespace

FrameLoopResult run_paced_frame_loop(const FrameLoopInputs& in, const Palette16& working_palette,
                                     BuilderWorkspace& work)
{
    const BuildParameters& p = in.parameters;
    FrameLoopResult result;
    std::memset(work.shadow.get(), 0, sizeof(ScreenShadow));
    const BlockLookMaker looks(working_palette);
    PictureCache cache(in, work, looks);

    // The first picture gives the series' size, which fixes every record's
    // bitmap and base cost.
    if (cache.get(in.frame_schedule[0], result.fault) == nullptr) return result;
    const PictureGeometry geometry = cache.geometry();
    const PacedRecordCost cost(p, geometry.columns * geometry.rows);
    // What the screen shows once each record is drawn: the changed blocks'
    // bytes, and those a run rewrites as they are. Nothing at first but the
    // colours start-up clears.
    ScreenPicture& drawn = work.sources->picture;
    std::memset(&drawn, 0, sizeof drawn);
    PacedChooser chooser(in, work, looks, cache, geometry, cost, drawn);
    // A record's tick is set 0.4 of a tick later than its half-drawn moment
    // asks, which puts a flash on its beep at 60 Hz as the sync test and
    // bench hear and see them (the screen counted at each frame's end), and
    // keeps every clip of the viewer bench where it was. Pictures whose
    // blocks need one table each come sooner than a whole redraw would, so
    // each picture's own redraw sets its lead.
    constexpr double lead_shift = -0.4;
    const double whole_lead = cost.half_drawn_ticks(chooser.whole().cycles) + lead_shift;
    const auto lead = [&](std::int32_t k) -> std::optional<PictureLead> {
        const std::int64_t cycles = chooser.redraw_cycles(p.first_number + std::max(k, 0), result.fault);
        if (cycles < 0) return std::nullopt;
        return PictureLead{std::min(cost.half_drawn_ticks(cycles) + lead_shift, whole_lead), cycles > 0};
    };
    std::int32_t write_position = 0;
    std::int32_t w = 0;
    std::optional<WrittenRecord> last;  // of the records accepted
    // False when a picture failed to load.
    const auto hold = [&](std::int64_t draw_cycles, WrittenRecord& record) {
        const std::optional<std::int32_t> held =
            hold_to_next_picture(p, cost, lead, whole_lead, in.total_ticks, w, draw_cycles, record);
        if (held) record.duration = *held;
        return held.has_value();
    };

    while (w <= in.total_ticks) {
        if (!chooser.choose_frame(w, write_position, result.fault)) break;
        chooser.take_chosen(drawn);
        const std::int64_t draw_cycles = chooser.chosen().cycles;
        WrittenRecord record = write_listed_record(*work.changed, drawn, geometry, chooser.ticks_of(w, draw_cycles),
                                                   work.frame_stream.get() + write_position);
        result.geometry = geometry;
        write_position = static_cast<std::int32_t>(record.end - work.frame_stream.get());
        if (work.changed->count == 0 && !p.fastest) {
            if (!hold(draw_cycles, record)) break;
        } else if (!p.fastest && w > 0 && draw_cycles <= chooser.whole().cycles / 4 &&
                   w + record.duration <= in.total_ticks) {
            // A record that changes little, followed by one that redraws
            // most of the screen: a cut, which lands half drawn on time when
            // this record holds until then.
            if (!chooser.choose_frame(w + record.duration, write_position, result.fault)) break;
            if (chooser.chosen().cycles >= chooser.whole().cycles / 2 && !hold(draw_cycles, record)) break;
        }

        if (!commit_frame(in, w, write_position, true, result)) break;
        // The refill before this record is asked for by the one before it
        // (by the header for the first).
        const std::int32_t fewest = cost.refill_steps(draw_cycles, record.duration);
        const std::int32_t steps = fewest > 0 ? fewest : most_refill_steps;  // (the choice keeps to those that hold)
        if (last) set_next_refill(*last, steps);
        else result.buffer_units = steps;
        last = record;
        w += record.duration;
    }
    // After the last record comes the first again, when the clip repeats.
    if (last) set_next_refill(*last, result.buffer_units);
    result.output_clock = w;
    return result;
}
