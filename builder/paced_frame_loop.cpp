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

constexpr double tick_cycles = z80_clock / 60.0;

// A redraw must bring a block at least this much nearer to its source (in
// look_distance units: half a just noticeable step over the whole block) to
// be worth its bytes and its time; below that the picture only shimmers
// with the source's noise.
constexpr float worth_gain = 8.0f;
// A smaller gain still takes a block while it adds no tick to the frame.
constexpr float free_gain = 4.0f;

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
// the rest evenly over the ticks.
class RoomPlan {
public:
    RoomPlan(std::int64_t room, std::int64_t whole_record, std::int32_t total_ticks)
        : room_(std::max<std::int64_t>(room, 0)),
          reserve_(std::min(2 * whole_record, room_ / 4)),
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
    : bitmap_bits_((area_blocks + 7) / 8 * 8),
      minimum_duration_(std::min(p.frame_ticks, 9)),
      unit_(cycle_unit(p.msx2, p.vdp_wait)),
      refill_cycles_(refill_step_cycles * buffer_units(bitmap_bits_, minimum_duration_, p.psg_buffer_factor)),
      base_cost_(unit_ * bitmap_bits_ + refill_cycles_ + frame_fixed_cycles),
      draw_time_factor_(p.draw_time_factor)
{
}

std::int32_t PacedRecordCost::ticks(std::int64_t changed) const
{
    const auto t = static_cast<std::int32_t>(static_cast<double>(base_cost_ + unit_ * changed) * draw_time_factor_ /
                                                 z80_clock * 60.0 + 0.99);
    return std::max(t, minimum_duration_);
}

std::int32_t lead_in_pictures(const BuildForm& form, std::int32_t area_blocks, double picture_rate)
{
    BuildParameters p;
    read_number_fields(form, p);
    read_choices(form, p);
    // The first record is over before the lead-in's pictures are.
    const double whole_picture_ticks = PacedRecordCost(p, area_blocks).ticks(area_blocks);
    return static_cast<std::int32_t>(std::ceil(whole_picture_ticks * picture_rate / 60.0 - 1e-9));
}

FrameLoopResult run_paced_frame_loop(const FrameLoopInputs& in, const Palette16& working_palette,
                                     BuilderWorkspace& work)
{
    const BuildParameters& p = in.parameters;
    FrameLoopResult result;
    ScreenShadow& shadow = *work.shadow;
    std::memset(&shadow, 0, sizeof shadow);
    const BlockLookMaker looks(working_palette);
    std::vector<BlockLook> shown_look(screen_blocks, looks.of_colours(shadow.blocks[0].data()));
    PictureCache cache(in, work, looks);

    // The first picture gives the series' size, which fixes every record's
    // bitmap and base cost.
    if (cache.get(in.frame_schedule[0], result.fault) == nullptr) return result;
    const PictureGeometry geometry = cache.geometry();
    const std::int32_t area_blocks = geometry.columns * geometry.rows;
    const PacedRecordCost cost(p, area_blocks);
    const std::int32_t bitmap_bits = cost.bitmap_bits();
    const std::int32_t minimum_duration = cost.minimum_duration();
    const std::int64_t unit = cost.unit();
    const std::int64_t first_block_cycles = cost.first_block_cycles();
    const auto ticks_for = [&](std::int64_t c) { return cost.ticks(c); };
    const auto record_bytes = [&](std::int64_t c) { return std::int64_t{bitmap_bits / 8} + 1 + 16 * c; };
    const RoomPlan plan(std::int64_t{in.rom_size} - in.data_start - sound_needed(in.total_ticks, in.sound_file_length),
                        record_bytes(area_blocks), in.total_ticks);

    FrameTimer timer(minimum_duration, p.draw_time_factor, p.fastest);
    ScreenPicture& drawn = work.sources->picture;  // the changed blocks' bytes of the frame being written
    ChangedBlocks& changed = *work.changed;
    std::vector<Candidate> candidates;
    candidates.reserve(screen_blocks);
    std::int32_t write_position = 0;
    std::int32_t w = 0;
    double last_duration = ticks_for(area_blocks);
    double changed_share = 1.0;

    // When each block of the area is drawn, in ticks after the frame's start:
    // first as if the changed blocks were spread evenly at the given share,
    // then from a choice of changed blocks.
    std::vector<double> drawn_at(static_cast<std::size_t>(area_blocks));
    const auto spread_evenly = [&](double share) {
        const double per_block = static_cast<double>(unchanged_block_cycles) +
                                 static_cast<double>(changed_block_cycles - unchanged_block_cycles) * share;
        for (std::int32_t i = 0; i < area_blocks; ++i)
            drawn_at[static_cast<std::size_t>(i)] =
                (static_cast<double>(first_block_cycles) + i * per_block +
                 static_cast<double>((i / 8) * bitmap_byte_end_cycles)) /
                tick_cycles;
    };
    const auto as_chosen = [&] {
        std::int64_t cycles = first_block_cycles;
        for (std::int32_t i = 0; i < area_blocks; ++i) {
            drawn_at[static_cast<std::size_t>(i)] = static_cast<double>(cycles) / tick_cycles;
            const auto b = static_cast<std::size_t>(i / geometry.columns * 32 + i % geometry.columns);
            cycles += changed.flags[b] ? changed_block_cycles : unchanged_block_cycles;
            if (i % 8 == 7) cycles += bitmap_byte_end_cycles;
        }
    };
    // The candidates of a frame due at tick due that lasts duration ticks: each
    // block taken from the picture due in the middle of its time on screen,
    // worth a redraw when that brings it nearer to its source.
    const auto gather = [&](std::int32_t due, double duration) {
        candidates.clear();
        std::int32_t earliest = p.last_number;
        for (std::int32_t i = 0; i < area_blocks; ++i) {
            const double centre = std::min(due + drawn_at[static_cast<std::size_t>(i)] + duration / 2.0,
                                           static_cast<double>(in.total_ticks));
            const auto number = std::min(
                static_cast<std::int32_t>(p.first_number + centre * p.picture_rate / 60.0), p.last_number);
            earliest = std::min(earliest, number);
            const PacedPicture* picture = cache.get(number, result.fault);
            if (picture == nullptr) return false;
            const auto b = static_cast<std::uint16_t>(i / geometry.columns * 32 + i % geometry.columns);
            if (picture->sources.blocks.blocks[b] == shadow.blocks[b]) continue;
            const float gain = look_distance(shown_look[b], picture->source_look[b]) -
                               look_distance(picture->picture_look[b], picture->source_look[b]);
            if (gain >= free_gain) candidates.push_back({gain, b, picture});
        }
        cache.drop_before(earliest);
        std::sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) {
            return x.gain > y.gain || (x.gain == y.gain && x.block < y.block);
        });
        return true;
    };
    // The greatest gains first, as many as the room planned by the end of
    // the frame allows; small gains only while they add no tick.
    const auto choose = [&](std::int32_t due) {
        changed.clear();
        std::int64_t c = 0;
        for (const Candidate& candidate : candidates) {
            const std::int32_t t_more = ticks_for(c + 1);
            if (candidate.gain < worth_gain && t_more > ticks_for(c)) break;
            if (write_position + record_bytes(c + 1) > plan.allowed_by(due + t_more)) break;
            changed.flags[candidate.block] = true;
            ++c;
        }
        return c;
    };

    while (w <= in.total_ticks) {
        // Guessed from the last frame first, then again from this frame's
        // own choice until its duration settles.
        spread_evenly(changed_share);
        double duration = last_duration;
        for (int pass = 0; pass < 3; ++pass) {
            if (!gather(w, duration)) break;
            const double chosen_duration = ticks_for(choose(w));
            as_chosen();
            if (chosen_duration == duration) break;
            duration = chosen_duration;
        }
        if (result.fault.failed()) break;

        for (const Candidate& candidate : candidates) {
            if (!changed.flags[candidate.block]) continue;
            const std::size_t b = candidate.block;
            std::memcpy(&drawn.pattern[b * 8], &candidate.picture->sources.picture.pattern[b * 8], 8);
            std::memcpy(&drawn.colour[b * 8], &candidate.picture->sources.picture.colour[b * 8], 8);
            shadow.blocks[b] = candidate.picture->sources.blocks.blocks[b];
            shown_look[b] = candidate.picture->picture_look[b];
        }
        // The record lists its blocks in the order the engine draws them.
        for (std::int32_t by = 0; by < geometry.rows; ++by)
            for (std::int32_t bx = 0; bx < geometry.columns; ++bx)
                if (const auto b = static_cast<std::uint16_t>(by * 32 + bx); changed.flags[b])
                    changed.order[changed.count++] = b;

        const WrittenRecord record = write_frame_record(changed, drawn, geometry, unit, minimum_duration,
                                                        p.psg_buffer_factor, timer, work.frame_stream.get() + write_position);
        result.buffer_units = record.buffer_units;
        result.geometry = geometry;
        write_position = static_cast<std::int32_t>(record.end - work.frame_stream.get());

        if (!commit_frame(in, w, write_position, true, result)) break;
        w += record.duration;
        last_duration = record.duration;
        changed_share = area_blocks > 0 ? static_cast<double>(changed.count) / area_blocks : 0.0;
    }
    result.output_clock = w;
    return result;
}
