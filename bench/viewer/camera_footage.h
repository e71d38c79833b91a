#pragma once
// Camera-like clips filmed from painted landscapes: each shot holds one
// landscape and moves a view over it (pans and zooms, eased at both ends,
// with a little hand shake if asked), may fade in from or out to black, and
// a new shot starts with a hard cut. Every frame gets fresh sensor noise
// before the encoder (libx264 where the libraries have it, else MPEG-4).
#include <string>
#include <vector>

#include "landscape.h"

// Where the camera looks: the centre and the width of the view, in pixels
// of the painted landscape; the height follows from the clip's aspect.
struct CameraView {
    double x = 0.0, y = 0.0, width = 0.0;
};

struct Shot {
    int landscape = 0;      // index into FootageClip::landscapes
    double seconds = 1.0;
    CameraView from, to;    // the zoom interpolates the width geometrically
    double fade_in = 0.0;   // seconds from black at the start
    double fade_out = 0.0;  // seconds to black at the end
    double shake = 0.0;     // hand shake, in output pixels
};

struct LandscapeChoice {
    LandscapeTheme theme;
    unsigned seed;
};

struct FootageClip {
    std::string name;
    std::vector<LandscapeChoice> landscapes;
    std::vector<Shot> shots;
    double noise_sigma = 1.5;  // sensor noise in levels, fresh in every frame
    int width = 320;  // as the clip is shown
    int height = 240;
    int frames_per_second = 30;
    // Clockwise degrees a player turns the stored pictures (0 or 90): a
    // phone held upright stores its portrait clip on its side.
    int rotation = 0;

    double seconds() const;
};

// The clips the viewer benchmark measures: a zoom and pan, hard cuts, fades
// with pans, a hand-held shot, a portrait clip stored on its side with
// rotation metadata; and for the temporal measures a still with fresh noise
// of σ = 2 levels and a slow pan.
std::vector<FootageClip> benchmark_footage();

// The size the landscapes are painted at.
inline constexpr int landscape_width = 2400;
inline constexpr int landscape_height = 900;

// Encodes the clip into path (container from the extension). A photo, when
// given (landscape_width × landscape_height), stands in for every landscape:
// the same camera work over a real picture's texture. Returns "" or what
// went wrong.
std::string write_footage(const FootageClip& clip, const std::string& path, const RgbPicture* photo = nullptr);
