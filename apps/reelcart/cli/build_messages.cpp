#include "build_messages.h"

#include <cmath>
#include <cstdio>

#include "file_messages.h"
#include "frame_timing.h"

namespace {

std::string seconds_text(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", seconds);
    return text;
}

}  // namespace

FileProblem build_failure(const Fault& fault, const std::optional<FileFailure>& failure,
                          const std::string& picture_path)
{
    // A setting or the picture path refused: the dialog's words say it all.
    if (fault.file.empty()) return {picture_path, fault.message};
    return file_problem(failure, fault);
}

std::string sound_length_note(std::uintmax_t sound_bytes, double clip_seconds)
{
    const double sound_seconds = static_cast<double>(sound_bytes) / stream_bytes_per_second;
    // A second or a fifth of the clip, whichever is more, passes unremarked.
    const double tolerance = std::max(1.0, clip_seconds / 5.0);
    if (std::fabs(sound_seconds - clip_seconds) <= tolerance) return {};
    return "the sound lasts " + seconds_text(sound_seconds) + " (" + std::to_string(sound_bytes) +
           " bytes at " + std::to_string(static_cast<int>(stream_bytes_per_second)) + " a second), the clip " + seconds_text(clip_seconds) +
           (sound_seconds > clip_seconds ? "; the sound past the clip's end is not used"
                                         : "; check the pictures, the rate or the sound");
}
