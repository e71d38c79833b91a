#include "sound_track.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "media_file.h"

namespace {

struct ResamplerFree {
    void operator()(SwrContext* context) const { swr_free(&context); }
};

// Mixes every channel to one, with the sinc filter long enough that almost
// nothing above the new Nyquist rate folds back into the band.
std::unique_ptr<SwrContext, ResamplerFree> make_resampler(AVChannelLayout& input, AVSampleFormat input_format,
                                                         int input_rate, AVSampleFormat output_format,
                                                         int output_rate, std::string& error)
{
    SwrContext* context = nullptr;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    // Older libswresample takes the layouts as non-const; it copies them.
    AVChannelLayout source = input;
    const int code = swr_alloc_set_opts2(&context, &mono, output_format, output_rate, &source, input_format,
                                         input_rate, 0, nullptr);
    std::unique_ptr<SwrContext, ResamplerFree> handle(context);
    if (code < 0 || !handle) {
        error = "cannot mix its sound to mono (" + media_error_text(code) + ")";
        return nullptr;
    }
    av_opt_set_int(context, "filter_size", 64, 0);
    av_opt_set_double(context, "cutoff", 0.95, 0);
    av_opt_set_int(context, "linear_interp", 1, 0);
    // Every channel keeps its weight, so a stereo mix never clips.
    av_opt_set_double(context, "rematrix_maxval", 1.0, 0);
    if (const int init = swr_init(context); init < 0) {
        error = "cannot resample its sound (" + media_error_text(init) + ")";
        return nullptr;
    }
    return handle;
}

// Everything the resampler still holds after the last input.
template <typename Sample>
void drain(SwrContext* resampler, std::vector<Sample>& out)
{
    const int room = swr_get_out_samples(resampler, 0);
    if (room <= 0) return;
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(room));
    auto* into = reinterpret_cast<std::uint8_t*>(out.data() + at);
    const int made = swr_convert(resampler, &into, room, nullptr, 0);
    out.resize(at + static_cast<std::size_t>(std::max(made, 0)));
}

}  // namespace

std::string read_sound_track(const std::string& path, double start, double length, int sample_rate,
                             SoundTrack& track)
{
    track = SoundTrack{};
    std::string error;
    FormatHandle format = open_media_file(path, error);
    if (!format) return error;
    AVStream* stream = first_audio_stream(*format);
    if (stream == nullptr) return {};
    for (unsigned k = 0; k < format->nb_streams; ++k)
        if (format->streams[k] != stream) format->streams[k]->discard = AVDISCARD_ALL;
    CodecHandle codec = open_decoder(*stream, error);
    if (!codec) return error;
    track.present = true;
    track.codec = avcodec_get_name(stream->codecpar->codec_id);
    if (codec->sample_rate <= 0) return "its sound stream has no sample rate";
    AVChannelLayout layout{};
    if (codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || codec->ch_layout.nb_channels <= 0)
        av_channel_layout_default(&layout, std::max(1, codec->ch_layout.nb_channels));
    else
        av_channel_layout_copy(&layout, &codec->ch_layout);
    auto resampler =
        make_resampler(layout, codec->sample_fmt, codec->sample_rate, AV_SAMPLE_FMT_FLT, sample_rate, error);
    av_channel_layout_uninit(&layout);
    if (!resampler) return error;

    // Counted from the time the pictures count from too.
    const double origin = static_cast<double>(media_origin(*format, *stream)) * av_q2d(stream->time_base);
    if (start > 1.0) {
        const auto stamp = static_cast<std::int64_t>((start - 1.0 + origin) / av_q2d(stream->time_base));
        if (av_seek_frame(format.get(), stream->index, stamp, AVSEEK_FLAG_BACKWARD) >= 0)
            avcodec_flush_buffers(codec.get());
    }
    // Samples are placed by the time stamp of the first decoded frame, so a
    // seek that lands early is trimmed to start exactly.
    double first_time = -1.0;
    std::vector<float> all;
    StreamDecoder decoder(*format, *codec, stream->index);
    AVFrame* frame = av_frame_alloc();
    const double wanted_end = length < 0.0 ? 1e18 : start + length + 0.5;
    while (decoder.next(*frame) > 0) {
        if (first_time < 0.0) {
            const std::int64_t stamp = frame->best_effort_timestamp;
            first_time = stamp == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(stamp) * av_q2d(stream->time_base) - origin;
        }
        const int room = swr_get_out_samples(resampler.get(), frame->nb_samples);
        const std::size_t at = all.size();
        all.resize(at + static_cast<std::size_t>(std::max(room, 0)));
        auto* out = reinterpret_cast<std::uint8_t*>(all.data() + at);
        const int made = swr_convert(resampler.get(), &out, room,
                                     const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
        all.resize(at + static_cast<std::size_t>(std::max(made, 0)));
        av_frame_unref(frame);
        if (first_time + static_cast<double>(all.size()) / sample_rate > wanted_end) break;
    }
    av_frame_free(&frame);
    track.skipped_packets = decoder.skipped();
    drain(resampler.get(), all);

    if (first_time < 0.0) first_time = 0.0;
    // The samples from start on; a sound that begins late is led in by silence.
    const auto offset = static_cast<std::int64_t>(std::llround((start - first_time) * sample_rate));
    const std::size_t wanted =
        length < 0.0 ? SIZE_MAX : static_cast<std::size_t>(std::llround(length * sample_rate));
    if (offset >= 0) {
        const std::size_t from = std::min(all.size(), static_cast<std::size_t>(offset));
        track.samples.assign(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
    } else {
        track.samples.assign(static_cast<std::size_t>(-offset), 0.0f);
        track.samples.insert(track.samples.end(), all.begin(), all.end());
    }
    if (track.samples.size() > wanted) track.samples.resize(wanted);
    return {};
}

namespace {

class SwrPcmResampler : public PcmResampler {
public:
    explicit SwrPcmResampler(std::unique_ptr<SwrContext, ResamplerFree> context) : context_(std::move(context)) {}
    void resample(std::span<const std::int16_t> piece, std::vector<std::int16_t>& out) override
    {
        if (piece.empty()) return;
        const int count = static_cast<int>(piece.size());
        const int room = std::max(swr_get_out_samples(context_.get(), count), 0);
        const std::size_t at = out.size();
        out.resize(at + static_cast<std::size_t>(room));
        auto* into = reinterpret_cast<std::uint8_t*>(out.data() + at);
        const auto* from = reinterpret_cast<const std::uint8_t*>(piece.data());
        const int made = swr_convert(context_.get(), &into, room, &from, count);
        out.resize(at + static_cast<std::size_t>(std::max(made, 0)));
    }
    void finish(std::vector<std::int16_t>& out) override { drain(context_.get(), out); }

private:
    std::unique_ptr<SwrContext, ResamplerFree> context_;
};

}  // namespace

std::unique_ptr<PcmResampler> open_pcm_resampler(int from_rate, int to_rate)
{
    std::string error;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    auto context = make_resampler(mono, AV_SAMPLE_FMT_S16, from_rate, AV_SAMPLE_FMT_S16, to_rate, error);
    if (!context) return nullptr;
    return std::make_unique<SwrPcmResampler>(std::move(context));
}
