#pragma once
// What the programs need of FFmpeg's libraries, gathered in the module
// "reelcart_media" that they open only for the commands that read video
// files, write the preview video or resample sound (reelcart make, import
// and preview, trivox convert --resample); the other commands start without
// FFmpeg.
#include <string_view>

#include "clip_samples.h"
#include "picture_series.h"
#include "sound_track.h"
#include "video_description.h"
#include "video_file_writer.h"

struct MediaFunctions {
    decltype(&::import_picture_series) import_picture_series;
    decltype(&::read_sound_track) read_sound_track;
    decltype(&::open_pcm_resampler) open_pcm_resampler;
    decltype(&::open_video_file) open_video_file;
    decltype(&::describe_video) describe_video;
    decltype(&::sample_series_frames) sample_series_frames;
};

// The module's entry point, which returns its table.
inline constexpr const char* media_functions_entry = "reelcart_media_functions";

// The table, the module opened on first use; nullptr after saying on
// standard error why it could not be opened.
const MediaFunctions* media_functions(std::string_view program);
