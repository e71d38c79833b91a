#include "build_messages.h"

#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "file_messages.h"
#include "frame_timing.h"

namespace {

std::vector<std::string> parts_of(const std::string& message)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = message.find(" : ", start);
        parts.push_back(message.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 3;
    }
}

bool is_ascii(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

std::string seconds_text(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", seconds);
    return text;
}

}  // namespace

FileProblem build_failure(const std::string& message, const std::optional<FileFailure>& failure,
                          const std::string& picture_path)
{
    if (failure) return file_problem(failure, reelcart_file_messages, message, "");
    const std::vector<std::string> parts = parts_of(message);
    // "PATH : 日本語 : English", the pictures' and the sound's own messages.
    if (parts.size() == 3 && is_ascii(parts[0]) && !is_ascii(parts[1])) {
        std::string english = parts[2];
        if (english.rfind(parts[0] + " ", 0) == 0) english.erase(0, parts[0].size() + 1);  // "sound.bin is longer ..."
        return {parts[0], english + " (" + parts[1] + ")"};
    }
    // "日本語 : English : detail", the configuration file's.
    if (parts.size() == 3 && !is_ascii(parts[0]))
        return {"reelcart_config.txt", parts[1] + " in section \"" + parts[2] + "\" (" + parts[0] + ")"};
    // "日本語 : English", a series too long for the image.
    if (parts.size() == 2 && !is_ascii(parts[0])) return {picture_path, parts[1] + " (" + parts[0] + ")"};
    if (message == reelcart_file_messages.cannot_create) return {"reelcart.rom", "cannot be written (" + message + ")"};
    return {picture_path, message};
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
