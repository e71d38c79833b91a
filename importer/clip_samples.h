#pragma once
// A few frames spread over the stretch of a video that a picture series
// takes, scaled and framed as its pictures will be: what a search for the
// clip's colours looks at before the series is made.
#include <string>
#include <vector>

#include "picture_series.h"
#include "source_frame.h"

// Up to count frames, at the middles of count equal parts of the stretch
// (of its first minute when the video does not say how long it is). Returns
// "" or what is wrong with the file, naming it.
std::string sample_series_frames(const std::string& video_path, const SeriesSettings& settings, int count,
                                 std::vector<SourceFrame>& frames);
