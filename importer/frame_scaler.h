#pragma once
// One decoded video frame made into the cartridge's picture: its colours
// read as the frame says, an interlaced frame taken one field at a time,
// scaled, turned as the display asks and framed.
#include <memory>
#include <string>
#include <vector>

#include "picture_size.h"
#include "source_frame.h"

struct AVFrame;
struct SwsContext;

class FrameScaler {
public:
    FrameScaler();
    ~FrameScaler();
    FrameScaler(const FrameScaler&) = delete;
    FrameScaler& operator=(const FrameScaler&) = delete;

    // display_aspect is width / height as shown; rotation the clockwise
    // quarter turns the display applies (0, 90, 180, 270).
    void set_output(PictureSize size, Framing framing, double display_aspect, int rotation);

    // Returns "" or what is wrong (without the path); out is then untouched.
    std::string scale(const AVFrame& frame, SourceFrame& out);

private:
    struct ScalerFree {
        void operator()(SwsContext* context) const;
    };
    PictureSize picture_{256, 192};
    Framing framing_ = Framing::fit;
    double display_aspect_ = 4.0 / 3.0;
    int rotation_ = 0;
    std::unique_ptr<SwsContext, ScalerFree> scaler_;
    std::vector<std::uint8_t> scaled_;
};
