// The module reelcart_media: FFmpeg's work, behind the table the programs
// open it by.
#include "media_functions.h"

extern "C" const MediaFunctions* reelcart_media_functions()
{
    static const MediaFunctions functions{import_picture_series, read_sound_track, open_pcm_resampler,
                                             open_video_file, describe_video,
                                             sample_series_frames};
    return &functions;
}
