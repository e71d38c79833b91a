#include "paced_frame_loop.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "block_look.h"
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
// A smaller gain still takes a block while it adds no tick to the frame.
constexpr float free_gain = 2.0f;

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
    const PacedPicture* picture;
};

}  // namespace

PacedRecordCost::PacedRecordCost(const BuildParameters& p, std::int32_t area_blocks)
    : minimum_duration_(std::min(p.frame_ticks, 9)),
      buffer_units_(::buffer_units((area_blocks + 7) / 8 * 8, minimum_duration_, p.psg_buffer_factor)),
      refill_cycles_(refill_step_cycles * buffer_units_),
      // The refill copies 34 bytes and plays 2 samples a step; less a fifth of
      // a tick for the interrupts and the spread of the paths.
      cycle_sound_ticks_(static_cast<double>(buffer_units_) *
                             (sound_bytes_per_refill_step - samples_per_refill_step) /
                             (engine_samples_per_second / 60.0) - 0.2),
      base_cost_(make_cycle_fixed_tstates + refill_cycles_),
      draw_time_factor_(p.draw_time_factor)
{
}

std::int32_t PacedRecordCost::ticks(std::int64_t changed) const
{
    // The engine's own cost, interrupts included, and one wait pass for the
    // tick to be seen: then the next record is never due before this one is
    // drawn, and the engine never falls behind.
    const double cycles =
        static_cast<double>(base_cost_ + make_block_tstates * changed) * draw_time_factor_ + sample_period_tstates;
    return std::max(static_cast<std::int32_t>(std::ceil(cycles / tick_cycles)), minimum_duration_);
}

std::int32_t PacedRecordCost::first_ticks(std::int64_t changed) const
{
    // Also a tick for the first interrupt, which may come at once.
    const double cycles = static_cast<double>(base_cost_ + make_block_tstates * changed + base_cost_) *
                              draw_time_factor_ + sample_period_tstates + tick_cycles;
    return std::max(static_cast<std::int32_t>(std::ceil(cycles / tick_cycles)), minimum_duration_);
}

double PacedRecordCost::drawing_ticks(std::int64_t changed) const
{
    return static_cast<double>(base_cost_ - refill_cycles_ + make_block_tstates * changed) * draw_time_factor_ /
           tick_cycles;
}

std::int32_t lead_in_pictures(const BuildForm& form, std::int32_t area_blocks, double picture_rate)
{
    BuildParameters p;
    read_number_fields(form, p);
    read_choices(form, p);
    // The records that draw the first picture whole are over before the
    // lead-in's pictures are; each takes as many blocks as its longest
    // duration allows.
    const PacedRecordCost cost(p, area_blocks);
    std::int64_t per_record = 0;
    while (per_record < area_blocks && cost.drawing_ticks(per_record + 1) <= cost.cycle_sound_ticks()) ++per_record;
    double whole_picture_ticks = 0.0;
    for (std::int64_t left = area_blocks; left > 0; left -= std::max<std::int64_t>(per_record, 1))
        whole_picture_ticks += cost.ticks(std::min(left, std::max<std::int64_t>(per_record, 1)));
    return static_cast<std::int32_t>(std::ceil(whole_picture_ticks * picture_rate / 60.0 - 1e-9));
}

namespace {

// Chooses the blocks of each paced record: for the frame due at a tick, the
// blocks worth a redraw, the greatest gains first, as many as the room plan
// allows; then applies the choice to what the screen shows.
class PacedChooser {
public:
    PacedChooser(const FrameLoopInputs& in, BuilderWorkspace& work, const BlockLookMaker& looks,
                 PictureCache& cache, const PictureGeometry& geometry, const PacedRecordCost& cost)
        : in_(in),
          p_(in.parameters),
          cache_(cache),
          geometry_(geometry),
          cost_(cost),
          area_blocks_(geometry.columns * geometry.rows),
          plan_(std::int64_t{in.rom_size} - in.data_start - sound_needed(in.total_ticks, in.sound_file_length),
                listed_record_bytes(area_blocks_), in.total_ticks),
          shadow_(*work.shadow),
          changed_(*work.changed),
          shown_look_(screen_blocks, looks.of_colours(work.shadow->blocks[0].data())),
          drawn_at_(static_cast<std::size_t>(area_blocks_))
    {
        candidates_.reserve(screen_blocks);
    }

    std::int32_t area_blocks() const { return area_blocks_; }

    // The changed blocks of the frame due at tick w, records written up to
    // write_position: guessed from the last frame first, then again from this
    // frame's own choice until its duration settles. False when a picture
    // failed to load (fault says which).
    bool choose_frame(std::int32_t w, std::int32_t write_position, Fault& fault)
    {
        // The first guess is a whole redraw: a cut then starts to be drawn
        // before its moment, as far as the drawing takes, and lands half
        // drawn on time. (From a quiet stretch's empty records it would
        // otherwise start only at its moment.)
        as_whole_redraw();
        double duration = cost_.ticks(area_blocks_);
        for (int pass = 0; pass < 3; ++pass) {
            if (!gather(w, duration, fault)) return false;
            const double chosen_duration = cost_.ticks(choose(w, write_position));
            as_chosen();
            if (chosen_duration == duration) break;
            duration = chosen_duration;
        }
        return true;
    }

    // The chosen blocks go on screen: their bytes into drawn, and into the
    // record's list in the order the engine draws them.
    void take_chosen(ScreenPicture& drawn)
    {
        for (const Candidate& candidate : candidates_) {
            if (!changed_.flags[candidate.block]) continue;
            const std::size_t b = candidate.block;
            std::memcpy(&drawn.pattern[b * 8], &candidate.picture->sources.picture.pattern[b * 8], 8);
            std::memcpy(&drawn.colour[b * 8], &candidate.picture->sources.picture.colour[b * 8], 8);
            shadow_.blocks[b] = candidate.picture->sources.blocks.blocks[b];
            shown_look_[b] = candidate.picture->picture_look[b];
        }
        for (std::int32_t by = 0; by < geometry_.rows; ++by)
            for (std::int32_t bx = 0; bx < geometry_.columns; ++bx)
                if (const auto b = static_cast<std::uint16_t>(by * 32 + bx); changed_.flags[b])
                    changed_.order[changed_.count++] = b;
    }

    // The record as written lasts duration ticks.
    void record_written(std::int32_t duration)
    {
        slack_ticks_ = duration - cost_.drawing_ticks(changed_.count);
    }

private:
    std::uint16_t block_of(std::int32_t i) const
    {
        return static_cast<std::uint16_t>(i / geometry_.columns * 32 + i % geometry_.columns);
    }

    // When each block of the area is drawn, in ticks after the frame's start,
    // if the record redraws every block: the engine spends its time on
    // changed blocks alone.
    void as_whole_redraw()
    {
        for (std::int32_t i = 0; i < area_blocks_; ++i)
            drawn_at_[static_cast<std::size_t>(i)] =
                static_cast<double>(cost_.first_block_cycles() + std::int64_t{i} * make_block_tstates) / tick_cycles;
    }

    // The same from the blocks now chosen.
    void as_chosen()
    {
        std::int64_t cycles = cost_.first_block_cycles();
        for (std::int32_t i = 0; i < area_blocks_; ++i) {
            drawn_at_[static_cast<std::size_t>(i)] = static_cast<double>(cycles) / tick_cycles;
            if (changed_.flags[block_of(i)]) cycles += make_block_tstates;
        }
    }

    // The candidates of a frame due at tick due that lasts duration ticks: each
    // block taken from the picture due in the middle of its time on screen,
    // worth a redraw when that brings it nearer to its source.
    bool gather(std::int32_t due, double duration, Fault& fault)
    {
        candidates_.clear();
        std::int32_t earliest = p_.last_number;
        for (std::int32_t i = 0; i < area_blocks_; ++i) {
            const double centre = std::min(due + drawn_at_[static_cast<std::size_t>(i)] + duration / 2.0,
                                           static_cast<double>(in_.total_ticks));
            const auto number = std::min(
                static_cast<std::int32_t>(p_.first_number + centre * p_.picture_rate / 60.0), p_.last_number);
            earliest = std::min(earliest, number);
            const PacedPicture* picture = cache_.get(number, fault);
            if (picture == nullptr) return false;
            const std::uint16_t b = block_of(i);
            if (picture->sources.blocks.blocks[b] == shadow_.blocks[b]) continue;
            const float gain = look_distance(shown_look_[b], picture->source_look[b]) -
                               look_distance(picture->picture_look[b], picture->source_look[b]);
            if (gain >= free_gain) candidates_.push_back({gain, b, picture});
        }
        cache_.drop_before(earliest);
        std::sort(candidates_.begin(), candidates_.end(), [](const Candidate& x, const Candidate& y) {
            return x.gain > y.gain || (x.gain == y.gain && x.block < y.block);
        });
        return true;
    }

    // The greatest gains first, as many as the room planned by the end of
    // the frame allows; small gains only while they add no tick.
    std::int64_t choose(std::int32_t due, std::int32_t write_position)
    {
        changed_.clear();
        std::int64_t c = 0;
        for (const Candidate& candidate : candidates_) {
            const std::int32_t t_more = cost_.ticks(c + 1);
            if (candidate.gain < worth_gain && t_more > cost_.ticks(c)) break;
            if (slack_ticks_ + cost_.drawing_ticks(c + 1) > cost_.cycle_sound_ticks()) break;
            if (write_position + listed_record_bytes(c + 1) > plan_.allowed_by(due + t_more)) break;
            changed_.flags[candidate.block] = true;
            ++c;
        }
        return c;
    }

    const FrameLoopInputs& in_;
    const BuildParameters& p_;
    PictureCache& cache_;
    const PictureGeometry geometry_;
    const PacedRecordCost& cost_;
    const std::int32_t area_blocks_;
    const RoomPlan plan_;
    ScreenShadow& shadow_;
    ChangedBlocks& changed_;
    std::vector<BlockLook> shown_look_;  // what the screen shows, by block
    std::vector<double> drawn_at_;
    std::vector<Candidate> candidates_;
    double slack_ticks_ = 0.0;  // of the last record: its ticks past its drawing
};

// A record that changes nothing lasts until the next picture is due, so that
// the records after a quiet stretch start when pictures do: a cut is then
// drawn at the same moment of its picture however the records before it
// fell.
std::int32_t hold_to_next_picture(const BuildParameters& p, std::int32_t w, WrittenRecord& record)
{
    const double ticks_per_picture = 60.0 / p.picture_rate;
    const double end = w + record.duration;
    const auto boundary = static_cast<std::int32_t>(
        std::ceil(std::ceil(end / ticks_per_picture - 1e-9) * ticks_per_picture - 1e-9));
    const std::int32_t held = boundary - w;
    if (held <= record.duration || held > 16) return record.duration;
    record.end[-1] = static_cast<std::uint8_t>(held);
    return held;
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
    PacedChooser chooser(in, work, looks, cache, geometry, cost);
    ScreenPicture& drawn = work.sources->picture;  // the changed blocks' bytes of the frame being written
    std::int32_t write_position = 0;
    std::int32_t w = 0;

    while (w <= in.total_ticks) {
        if (!chooser.choose_frame(w, write_position, result.fault)) break;
        chooser.take_chosen(drawn);
        const auto changed = static_cast<std::int64_t>(work.changed->count);
        WrittenRecord record =
            write_listed_record(*work.changed, drawn, geometry, cost.buffer_units(),
                                w == 0 ? cost.first_ticks(changed) : cost.ticks(changed),
                                work.frame_stream.get() + write_position);
        if (work.changed->count == 0 && !p.fastest) record.duration = hold_to_next_picture(p, w, record);
        result.buffer_units = record.buffer_units;
        result.geometry = geometry;
        write_position = static_cast<std::int32_t>(record.end - work.frame_stream.get());

        if (!commit_frame(in, w, write_position, true, result)) break;
        w += record.duration;
        chooser.record_written(record.duration);
    }
    result.output_clock = w;
    return result;
}
