#include "frame_scaler.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {

// A frame that says nothing of its colours is taken as HD video does it
// from 720 lines up, as SD video below.
const int* yuv_coefficients(const AVFrame& frame)
{
    int space = frame.colorspace;
    if (space == AVCOL_SPC_UNSPECIFIED || space == AVCOL_SPC_RGB)
        space = frame.height >= 720 ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
    return sws_getCoefficients(space);
}

// The YUVJ formats are full range whatever the frame's range says; they
// exist for that.
bool full_range(const AVFrame& frame)
{
    switch (frame.format) {
    case AV_PIX_FMT_YUVJ411P:
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ444P: return true;
    default: return frame.color_range == AVCOL_RANGE_JPEG;
    }
}

// Pixel (x, y) of a picture turned clockwise by rotation, read from the
// unturned picture of width w and height h.
inline std::size_t turned_index(int rotation, int x, int y, int w, int h)
{
    int sx = x;
    int sy = y;
    switch (rotation) {
    case 90: sx = y; sy = h - 1 - x; break;
    case 180: sx = w - 1 - x; sy = h - 1 - y; break;
    case 270: sx = w - 1 - y; sy = x; break;
    default: break;
    }
    return (static_cast<std::size_t>(sy) * static_cast<std::size_t>(w) + static_cast<std::size_t>(sx)) * 3;
}

}  // namespace

void FrameScaler::ScalerFree::operator()(SwsContext* context) const { sws_freeContext(context); }

FrameScaler::FrameScaler() = default;
FrameScaler::~FrameScaler() = default;

void FrameScaler::set_output(PictureSize size, Framing framing, double display_aspect, int rotation)
{
    picture_ = size;
    framing_ = framing;
    display_aspect_ = display_aspect;
    rotation_ = rotation;
}

std::string FrameScaler::scale(const AVFrame& frame, SourceFrame& out)
{
    const Placement place = place_video(display_aspect_, picture_, framing_);
    const bool turned = rotation_ == 90 || rotation_ == 270;
    const int target_width = turned ? place.scaled_height : place.scaled_width;
    const int target_height = turned ? place.scaled_width : place.scaled_height;

    // The two fields of an interlaced frame show two moments; scaled
    // together they give every moving edge a ghost. The field shown first
    // alone holds more lines than the picture keeps (it shrinks the frame
    // at least twice over), so the other one is left out. Its rows are taken
    // in pairs so that subsampled chroma rows stay inside their plane.
    const auto format = static_cast<AVPixelFormat>(frame.format);
    const AVPixFmtDescriptor* described = av_pix_fmt_desc_get(format);
    const bool in_memory = described != nullptr && (described->flags & AV_PIX_FMT_FLAG_HWACCEL) == 0;
    const bool one_field = frame.interlaced_frame != 0 && in_memory && frame.height >= 2 * target_height;
    const int field = one_field && frame.top_field_first == 0 ? 1 : 0;
    const int rows = one_field ? frame.height / 4 * 2 : frame.height;
    const int pixel_planes = in_memory ? av_pix_fmt_count_planes(format) : 0;
    const std::uint8_t* planes_in[4] = {};
    int strides_in[4] = {};
    for (int k = 0; k < 4; ++k) {
        const bool of_field = one_field && k < pixel_planes;
        planes_in[k] = frame.data[k] + (of_field ? field * frame.linesize[k] : 0);
        strides_in[k] = of_field ? 2 * frame.linesize[k] : frame.linesize[k];
    }

    // Area averaging when shrinking keeps fine detail from aliasing; Lanczos
    // keeps edges sharp when growing.
    const bool shrinking = target_width <= frame.width && target_height <= rows;
    const int flags = (shrinking ? SWS_AREA : SWS_LANCZOS) | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT;
    scaler_.reset(sws_getCachedContext(scaler_.release(), frame.width, rows, format, target_width, target_height,
                                       AV_PIX_FMT_RGB24, flags, nullptr, nullptr, nullptr));
    if (!scaler_) {
        const char* name = av_get_pix_fmt_name(format);
        return "cannot scale its " + std::to_string(frame.width) + "×" + std::to_string(frame.height) + " " +
               (name != nullptr ? name : "unknown") + " frames";
    }
    sws_setColorspaceDetails(scaler_.get(), yuv_coefficients(frame), full_range(frame) ? 1 : 0,
                             sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    scaled_.resize(static_cast<std::size_t>(target_width) * static_cast<std::size_t>(target_height) * 3 + 64);
    std::uint8_t* planes[4] = {scaled_.data(), nullptr, nullptr, nullptr};
    const int strides[4] = {target_width * 3, 0, 0, 0};
    if (sws_scale(scaler_.get(), planes_in, strides_in, 0, rows, planes, strides) <= 0)
        return "cannot scale a frame of its video";

    out.width = picture_.width;
    out.height = picture_.height;
    out.rgb.assign(static_cast<std::size_t>(picture_.width) * static_cast<std::size_t>(picture_.height) * 3, 0);
    const int x_from = std::max(0, place.left);
    const int x_to = std::min(picture_.width, place.left + place.scaled_width);
    const int y_from = std::max(0, place.top);
    const int y_to = std::min(picture_.height, place.top + place.scaled_height);
    for (int y = y_from; y < y_to; ++y)
        for (int x = x_from; x < x_to; ++x) {
            const std::size_t from =
                turned_index(rotation_, x - place.left, y - place.top, target_width, target_height);
            const std::size_t to = (static_cast<std::size_t>(y) * static_cast<std::size_t>(picture_.width) +
                                    static_cast<std::size_t>(x)) * 3;
            std::memcpy(&out.rgb[to], &scaled_[from], 3);
        }
    return {};
}
