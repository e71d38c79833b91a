#pragma once
// A video's pictures as the builder reads them: "<NAME><NNNN>.s02" with the
// matching 24-bit "<NAME><NNNN>.bmp", one pair for every 1/rate s of the
// chosen stretch of the video.
#include <functional>
#include <optional>
#include <string>

#include "picture_pair.h"
#include "picture_quantiser.h"
#include "picture_size.h"
#include "series_naming.h"
#include "progress_sink.h"


struct SeriesSettings {
    double rate = 10.0;       // pictures per second
    double start = 0.0;       // seconds into the video
    double duration = -1.0;   // seconds; to the video's end when negative
    std::optional<PictureSize> size;  // the largest that keeps the video's aspect when not given
    Framing framing = Framing::fit;
    QuantiserSettings quantiser;
    // How many more times the first picture is written ahead of the clip,
    // given the series' size: time for the engine to draw it whole before
    // the clip begins. None when empty.
    std::function<int(PictureSize)> lead_in;
    // The pictures' file images are also handed back, for a build that
    // follows at once, while they take at most this many bytes; a longer
    // series hands back none, and is read from its files.
    std::size_t keep_images_up_to = 0;
};

struct SeriesResult {
    std::string message;  // empty on success; else what is wrong, naming the file
    bool cancelled = false;
    int pictures = 0;  // the lead-in's included
    int lead_in = 0;   // pictures ahead of the clip, the same as its first
    PictureSize size;
    int skipped_frames = 0;    // frames the decoder refused on the way
    bool cut_at_limit = false;  // the video held more than most_pictures
    double video_duration = 0.0;
    std::vector<PicturePairImages> images;  // by number, or none
};

// The size of the series' pictures for a video of this shape.
PictureSize series_picture_size(const SeriesSettings& settings, double display_aspect);
// The seconds of video the series takes (the video's duration in seconds,
// 0 when unknown); negative when neither says.
double series_length(const SeriesSettings& settings, double video_duration);

// Writes the series into folder (which must exist) as base_name0000 on. The
// progress runs from 0 to 100 over the pictures expected.
SeriesResult import_picture_series(const std::string& video_path, const std::string& folder,
                                   const std::string& base_name, const SeriesSettings& settings,
                                   ProgressSink& progress);
