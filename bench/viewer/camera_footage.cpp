#include "camera_footage.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "video_clip_writer.h"

namespace {

double ease(double s) { return s * s * (3.0 - 2.0 * s); }

CameraView between(const CameraView& a, const CameraView& b, double s)
{
    const double e = ease(s);
    return {a.x + (b.x - a.x) * e, a.y + (b.y - a.y) * e, a.width * std::pow(b.width / a.width, e)};
}

// The landscape's colour at (x, y), bilinear between its pixels.
void sample(const RgbPicture& p, double x, double y, double out[3])
{
    x = std::clamp(x - 0.5, 0.0, p.width - 1.001);
    y = std::clamp(y - 0.5, 0.0, p.height - 1.001);
    const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    const double fx = x - x0, fy = y - y0;
    const std::uint8_t* a = p.pixel(x0, y0);
    const std::uint8_t* b = p.pixel(x0 + 1, y0);
    const std::uint8_t* c = p.pixel(x0, y0 + 1);
    const std::uint8_t* d = p.pixel(x0 + 1, y0 + 1);
    for (int k = 0; k < 3; ++k) {
        const double top = a[k] + (b[k] - a[k]) * fx, bottom = c[k] + (d[k] - c[k]) * fx;
        out[k] = top + (bottom - top) * fy;
    }
}

// Hand shake: a sum of slow sines, the same for any frame order.
double shake_offset(double t, double phase)
{
    return 0.6 * std::sin(t * 7.1 + phase) + 0.3 * std::sin(t * 13.7 + 2.0 * phase) + 0.2 * std::sin(t * 23.3 + phase * 3.0);
}

class Camera {
public:
    Camera(const FootageClip& clip, const RgbPicture* photo) : clip_(clip), random_(12345)
    {
        for (const LandscapeChoice& choice : clip.landscapes)
            landscapes_.push_back(photo != nullptr
                                      ? *photo
                                      : paint_landscape(choice.theme, choice.seed, landscape_width, landscape_height));
    }

    void film(int index, RgbPicture& picture)
    {
        const double t = static_cast<double>(index) / clip_.frames_per_second;
        double start = 0.0;
        std::size_t s = 0;
        while (s + 1 < clip_.shots.size() && t >= start + clip_.shots[s].seconds) start += clip_.shots[s++].seconds;
        const Shot& shot = clip_.shots[s];
        const double into = t - start;
        CameraView view = between(shot.from, shot.to, std::clamp(into / shot.seconds, 0.0, 1.0));
        const double scale = view.width / picture.width;  // landscape pixels per output pixel
        view.x += shot.shake * scale * shake_offset(t, 0.0);
        view.y += shot.shake * scale * shake_offset(t, 1.7);
        double light = 1.0;
        if (shot.fade_in > 0.0) light = std::min(light, into / shot.fade_in);
        if (shot.fade_out > 0.0) light = std::min(light, (shot.seconds - into) / shot.fade_out);
        light = std::clamp(light, 0.0, 1.0);

        const RgbPicture& land = landscapes_[static_cast<std::size_t>(shot.landscape)];
        const int taps = std::max(1, static_cast<int>(std::ceil(scale)));
        std::normal_distribution<double> noise(0.0, clip_.noise_sigma);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                double sum[3] = {0, 0, 0};
                for (int j = 0; j < taps; ++j)
                    for (int i = 0; i < taps; ++i) {
                        double c[3];
                        sample(land, view.x + (x + (i + 0.5) / taps - picture.width / 2.0) * scale,
                               view.y + (y + (j + 0.5) / taps - picture.height / 2.0) * scale, c);
                        for (int k = 0; k < 3; ++k) sum[k] += c[k];
                    }
                std::uint8_t* p = picture.pixel(x, y);
                for (int k = 0; k < 3; ++k) {
                    const double v = sum[k] / (taps * taps) * light + noise(random_);
                    p[k] = static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
                }
            }
    }

private:
    const FootageClip& clip_;
    std::vector<RgbPicture> landscapes_;
    std::mt19937 random_;
};

// A slow pan over one landscape, for the shots of a clip with cuts.
Shot drift(int landscape, double seconds, double x, double y, double width, double dx)
{
    return {landscape, seconds, {x, y, width}, {x + dx, y, width}};
}

}  // namespace

double FootageClip::seconds() const
{
    double total = 0.0;
    for (const Shot& shot : shots) total += shot.seconds;
    return total;
}

std::vector<FootageClip> benchmark_footage()
{
    std::vector<FootageClip> clips;
    using T = LandscapeTheme;

    FootageClip zoom{"zoom and pan", {{T::alpine, 1}}, {}};
    zoom.shots = {{0, 4.5, {1200, 450, 1150}, {700, 560, 460}},
                  {0, 4.5, {700, 560, 460}, {1500, 430, 760}}};
    clips.push_back(zoom);

    FootageClip cuts{"hard cuts",
                     {{T::coast, 2}, {T::town, 3}, {T::forest, 4}, {T::desert_dusk, 5}, {T::autumn, 6}, {T::alpine, 7}},
                     {}};
    for (int k = 0; k < 6; ++k)
        cuts.shots.push_back(drift(k, 1.5, 700.0 + 150.0 * k, 480.0, 880.0 - 40.0 * k, k % 2 == 0 ? 70.0 : -70.0));
    clips.push_back(cuts);

    FootageClip fades{"fades", {{T::desert_dusk, 8}, {T::town, 9}, {T::coast, 10}}, {}};
    fades.shots = {{0, 3.5, {700, 450, 1000}, {1150, 450, 1000}, 0.0, 1.0},
                   {1, 3.0, {1200, 600, 600}, {1200, 560, 900}, 0.8, 0.8},
                   {2, 2.5, {900, 470, 1000}, {1000, 470, 900}, 0.8, 0.0}};
    clips.push_back(fades);

    FootageClip hand{"hand-held", {{T::forest, 11}, {T::autumn, 12}}, {}};
    hand.shots = {{0, 5.0, {800, 500, 700}, {1300, 480, 700}, 0.0, 0.0, 3.0},
                  {1, 4.0, {1200, 420, 1000}, {1100, 470, 640}, 0.0, 0.0, 2.0}};
    clips.push_back(hand);

    FootageClip portrait{"portrait", {{T::forest, 15}, {T::town, 16}}, {}};
    portrait.width = 180;
    portrait.height = 320;
    portrait.rotation = 90;
    portrait.shots = {{0, 4.0, {900, 450, 500}, {1000, 430, 300}, 0.0, 0.0, 1.0},
                      {1, 4.0, {1400, 450, 420}, {1200, 450, 420}}};
    clips.push_back(portrait);

    FootageClip still{"still, noise", {{T::autumn, 13}}, {{0, 4.0, {1200, 450, 900}, {1200, 450, 900}}}};
    still.noise_sigma = 2.0;
    clips.push_back(still);

    FootageClip pan{"slow pan", {{T::coast, 14}}, {drift(0, 4.0, 1000.0, 450.0, 900.0, 140.0)}};
    clips.push_back(pan);
    return clips;
}

std::string write_footage(const FootageClip& clip, const std::string& path, const RgbPicture* photo)
{
    ClipFormat format;
    const bool on_its_side = clip.rotation == 90;
    format.width = on_its_side ? clip.height : clip.width;
    format.height = on_its_side ? clip.width : clip.height;
    format.rotation = clip.rotation;
    format.frames_per_second = clip.frames_per_second;
    format.frame_count = static_cast<int>(std::lround(clip.seconds() * clip.frames_per_second));
    format.video_codec = "libx264";
    format.audio_codec.clear();
    Camera camera(clip, photo);
    RgbPicture shown(clip.width, clip.height);
    const PictureMaker film = [&](int index, RgbPicture& picture) {
        if (!on_its_side) {
            camera.film(index, picture);
            return;
        }
        // Stored turned a quarter counter-clockwise, so that the player's
        // clockwise turn shows it upright: shown (h - 1 - y, x) is stored (x, y).
        camera.film(index, shown);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                for (int c = 0; c < 3; ++c)
                    picture.rgb[static_cast<std::size_t>((y * picture.width + x) * 3 + c)] =
                        shown.rgb[static_cast<std::size_t>((x * shown.width + (shown.width - 1 - y)) * 3 + c)];
    };
    std::string error = write_video_clip(path, format, film, {});
    if (!error.empty()) {
        format.video_codec = "mpeg4";
        error = write_video_clip(path, format, film, {});
    }
    return error;
}
