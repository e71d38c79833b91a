// make_demo_clip OUTDIR: writes the bundled default clip, 90 pictures
// (OUTDIR/pictures/clip0000-0089, .s02 and .bmp, 256 × 192) and a 4-second
// tune (OUTDIR/clip.wav), and the same scene as a video file as a camera or
// a phone would give it (OUTDIR/clip.mp4: 6 s of H.264 at 640 × 480 and
// 30 frames a second, the tune in AAC), the input of `reelcart make`.
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "demo_scene.h"
#include "picture_pair_writer.h"
#include "tune_writer.h"
#include "video_clip_writer.h"

namespace {
const char usage[] =
    "usage: make_demo_clip OUTDIR\n"
    "Writes the bundled default clip: 90 picture pairs in OUTDIR/pictures\n"
    "(clip0000.s02/.bmp to clip0089) and a 4-second tune, OUTDIR/clip.wav.\n";
}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage, stdout);
        return 0;
    }
    // A folder name that starts with "-" is taken for an option the user
    // mistyped; "./-x" names such a folder.
    if (argc == 2 && argv[1][0] == '-') {
        std::fprintf(stderr, "make_demo_clip: unknown option %s\n%s", argv[1], usage);
        return 2;
    }
    if (argc != 2) {
        std::fputs(usage, stderr);
        return 2;
    }
    const std::filesystem::path out = argv[1];
    const std::filesystem::path pictures = out / "pictures";
    std::error_code error;
    std::filesystem::create_directories(pictures, error);
    if (error) {
        std::fprintf(stderr, "make_demo_clip: cannot create %s: %s\n", pictures.c_str(), error.message().c_str());
        return 1;
    }
    RgbPicture picture(256, 192);
    for (int frame = 0; frame < 90; ++frame) {
        render_demo_frame(frame, picture);
        if (!write_picture_pair(picture, series_base(pictures.string(), "clip", frame))) {
            std::fprintf(stderr, "make_demo_clip: cannot write picture %d in %s\n", frame, pictures.c_str());
            return 1;
        }
    }
    if (!write_tune_wav((out / "clip.wav").string(), 4.0)) {
        std::fprintf(stderr, "make_demo_clip: cannot write %s\n", (out / "clip.wav").c_str());
        return 1;
    }
    ClipFormat video;
    video.width = 640;
    video.height = 480;
    video.frame_count = 180;
    video.video_codec = "libx264";
    video.audio_codec = "aac";
    const std::string video_path = (out / "clip.mp4").string();
    const std::string video_error = write_video_clip(
        video_path, video, [](int index, RgbPicture& frame) { render_demo_frame(index, frame); },
        [&](int, long long n) { return tune_value(static_cast<double>(n) / video.sample_rate); });
    if (!video_error.empty()) {
        std::fprintf(stderr, "make_demo_clip: %s: %s\n", video_path.c_str(), video_error.c_str());
        return 1;
    }
    std::printf("make_demo_clip: 90 pictures in %s, 4 s tune in %s, 6 s video in %s\n", pictures.c_str(),
                (out / "clip.wav").c_str(), video_path.c_str());
    return 0;
}
