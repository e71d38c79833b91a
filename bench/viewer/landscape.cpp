#include "landscape.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

struct Colour {
    double r = 0, g = 0, b = 0;
};

Colour mix(const Colour& a, const Colour& b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour scaled(const Colour& c, double k) { return {c.r * k, c.g * k, c.b * k}; }

double smoothstep(double e0, double e1, double x)
{
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// Value noise on an integer lattice with smooth interpolation, in 0-1.
class Noise {
public:
    explicit Noise(unsigned seed) : seed_(seed) {}

    double at(double x, double y) const
    {
        const double fx0 = std::floor(x), fy0 = std::floor(y);
        const auto i = static_cast<std::int64_t>(fx0), j = static_cast<std::int64_t>(fy0);
        const double fx = x - fx0, fy = y - fy0;
        const double sx = fx * fx * (3.0 - 2.0 * fx), sy = fy * fy * (3.0 - 2.0 * fy);
        const double top = lattice(i, j) + sx * (lattice(i + 1, j) - lattice(i, j));
        const double bottom = lattice(i, j + 1) + sx * (lattice(i + 1, j + 1) - lattice(i, j + 1));
        return top + sy * (bottom - top);
    }

    // Fractal sum of octaves, each twice as fine and half as strong, in 0-1.
    double fbm(double x, double y, int octaves) const
    {
        double total = 0.0, weight = 0.5, norm = 0.0;
        for (int o = 0; o < octaves; ++o) {
            total += weight * at(x, y + 17.0 * o);
            norm += weight;
            x *= 2.03;
            y *= 2.03;
            weight *= 0.5;
        }
        return total / norm;
    }

    // In 0-1 from a hash of an integer.
    double hash(std::int64_t n) const { return lattice(n, 7919); }

private:
    double lattice(std::int64_t i, std::int64_t j) const
    {
        std::uint64_t h = static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ull ^
                          static_cast<std::uint64_t>(j) * 0xC2B2AE3D27D4EB4Full ^ seed_ * 0x165667B19E3779F9ull;
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 32;
        return static_cast<double>(h & 0xFFFFFF) / 16777215.0;
    }

    std::uint64_t seed_;
};

// A line of hills or mountains: the top edge's height (0 top, 1 bottom of
// the picture) at horizontal position u (in picture heights).
struct Ridge {
    double base;       // mean height
    double amplitude;  // how far the edge rises above and sinks below it
    double frequency;  // features per picture height
    bool sharp;        // folded noise: peaks instead of round hills
    Colour near_colour, far_colour;  // at the edge and deep below it
    double texture;    // strength of the fine texture
    double snow = 0.0; // depth below the edge that carries snow on high peaks
};

struct Theme {
    Colour sky_top, sky_horizon;
    double clouds = 0.0;  // 0 none to 1 overcast
    double sun_u = -1.0, sun_v = 0.0, sun_radius = 0.0;
    Colour sun_colour;
    std::vector<Ridge> ridges;  // far to near
    double water_level = 2.0;   // height of the sea's far edge; below the picture when absent
    double beach_level = 2.0;
    Colour water_colour, beach_colour;
    int trees = 0;
    Colour tree_colour;
    int houses = 0;
    int town_blocks = 0;
};

Theme theme_for(LandscapeTheme theme)
{
    Theme t;
    switch (theme) {
    case LandscapeTheme::alpine:
        t.sky_top = {40, 90, 200};
        t.sky_horizon = {170, 205, 240};
        t.clouds = 0.35;
        t.ridges = {{0.36, 0.16, 1.6, true, {120, 125, 140}, {70, 75, 95}, 0.35, 0.06},
                    {0.55, 0.05, 2.5, false, {70, 130, 60}, {40, 90, 40}, 0.45},
                    {0.72, 0.04, 3.5, false, {110, 170, 70}, {60, 120, 40}, 0.6}};
        t.trees = 40;
        t.tree_colour = {25, 70, 30};
        t.houses = 4;
        break;
    case LandscapeTheme::desert_dusk:
        t.sky_top = {60, 40, 110};
        t.sky_horizon = {250, 150, 70};
        t.clouds = 0.15;
        t.sun_u = 1.1, t.sun_v = 0.42, t.sun_radius = 0.05;
        t.sun_colour = {255, 220, 150};
        t.ridges = {{0.45, 0.10, 1.2, true, {170, 70, 50}, {110, 40, 40}, 0.3},
                    {0.62, 0.03, 2.0, false, {210, 150, 90}, {170, 110, 70}, 0.5},
                    {0.80, 0.04, 1.5, false, {230, 180, 120}, {190, 130, 80}, 0.7}};
        break;
    case LandscapeTheme::coast:
        t.sky_top = {60, 130, 220};
        t.sky_horizon = {200, 225, 245};
        t.clouds = 0.5;
        t.ridges = {{0.40, 0.08, 1.8, false, {80, 140, 80}, {50, 100, 60}, 0.5}};
        t.water_level = 0.48;
        t.beach_level = 0.78;
        t.water_colour = {30, 90, 150};
        t.beach_colour = {225, 205, 160};
        t.houses = 2;
        break;
    case LandscapeTheme::town:
        t.sky_top = {20, 30, 80};
        t.sky_horizon = {230, 120, 90};
        t.clouds = 0.25;
        t.ridges = {{0.50, 0.06, 1.5, false, {60, 60, 80}, {40, 40, 60}, 0.3},
                    {0.85, 0.01, 3.0, false, {90, 90, 95}, {70, 70, 75}, 0.4}};
        t.town_blocks = 36;
        break;
    case LandscapeTheme::forest:
        t.sky_top = {120, 160, 210};
        t.sky_horizon = {210, 225, 225};
        t.clouds = 0.6;
        t.ridges = {{0.30, 0.05, 2.0, false, {50, 90, 60}, {30, 70, 40}, 0.5},
                    {0.60, 0.05, 3.0, false, {80, 110, 50}, {50, 80, 30}, 0.8}};
        t.trees = 160;
        t.tree_colour = {20, 60, 25};
        break;
    case LandscapeTheme::autumn:
        t.sky_top = {150, 170, 200};
        t.sky_horizon = {230, 230, 220};
        t.clouds = 0.7;
        t.ridges = {{0.42, 0.06, 2.0, false, {150, 90, 50}, {110, 60, 40}, 0.5},
                    {0.58, 0.05, 3.0, false, {200, 160, 40}, {170, 90, 30}, 0.9}};
        t.trees = 25;
        t.tree_colour = {170, 60, 30};
        t.houses = 1;
        break;
    }
    return t;
}

class Painter {
public:
    Painter(const Theme& theme, unsigned seed, RgbPicture& picture)
        : t_(theme), noise_(seed), picture_(picture), scale_(picture.height)
    {
    }

    void paint()
    {
        for (int y = 0; y < picture_.height; ++y)
            for (int x = 0; x < picture_.width; ++x) put(x, y, background(x / scale_, y / scale_));
        for (int k = 0; k < t_.town_blocks; ++k) town_block(k);
        for (int k = 0; k < t_.houses; ++k) house(k);
        for (int k = 0; k < t_.trees; ++k) tree(k);
    }

private:
    double ridge_height(const Ridge& r, std::size_t index, double u) const
    {
        double n = noise_.fbm(u * r.frequency + 31.0 * static_cast<double>(index), 5.5, 6);
        if (r.sharp) n = 1.0 - std::abs(2.0 * n - 1.0);
        return r.base - r.amplitude * (n - 0.5) * 2.0;
    }

    Colour sky(double u, double v) const
    {
        const double horizon = t_.ridges.empty() ? 0.5 : t_.ridges.front().base;
        Colour c = mix(t_.sky_top, t_.sky_horizon, smoothstep(0.0, horizon + 0.1, v));
        const double cloud = noise_.fbm(u * 3.0, v * 7.0 + 50.0, 6);
        const double cover = smoothstep(1.0 - 0.55 * t_.clouds - 0.2, 1.0 - 0.55 * t_.clouds + 0.05, cloud);
        const Colour cloud_colour = mix(Colour{245, 245, 250}, t_.sky_horizon, 0.3);
        c = mix(c, scaled(cloud_colour, 0.8 + 0.25 * noise_.fbm(u * 12.0, v * 12.0, 4)), cover * 0.9);
        if (t_.sun_radius > 0.0) {
            const double d = std::hypot(u - t_.sun_u, v - t_.sun_v);
            c = mix(c, t_.sun_colour, std::exp(-d * d / (8.0 * t_.sun_radius * t_.sun_radius)) * 0.6);
            if (d < t_.sun_radius) c = t_.sun_colour;
        }
        return c;
    }

    Colour background(double u, double v) const
    {
        Colour c = sky(u, v);
        for (std::size_t i = 0; i < t_.ridges.size(); ++i) {
            const Ridge& r = t_.ridges[i];
            const double edge = ridge_height(r, i, u);
            if (v < edge) continue;
            const double depth = v - edge;
            c = mix(r.near_colour, r.far_colour, smoothstep(0.0, 0.25, depth));
            // Light from the upper left on the slopes, and texture at two scales.
            const double slope = ridge_height(r, i, u + 0.01) - edge;
            c = scaled(c, 1.0 + std::clamp(slope * 20.0, -0.3, 0.3));
            const double grain = noise_.fbm(u * 60.0, v * 60.0, 4) - 0.5;
            const double patches = noise_.fbm(u * 8.0, v * 8.0, 4) - 0.5;
            c = scaled(c, 1.0 + r.texture * (grain * 0.9 + patches * 0.8));
            if (r.snow > 0.0 && depth < r.snow * (1.0 - 2.0 * (edge - (r.base - r.amplitude))) &&
                noise_.fbm(u * 30.0, v * 30.0, 3) > 0.35)
                c = mix(c, Colour{235, 240, 250}, 0.9);
        }
        if (v > t_.water_level && v < t_.beach_level + 0.02 * std::sin(u * 9.0)) {
            const double ripple = std::sin(v * 600.0 / (v + 0.2) + 4.0 * noise_.fbm(u * 10.0, v * 40.0, 3));
            const Colour reflected = mix(t_.water_colour, t_.sky_horizon, 0.25 * (1.0 - (v - t_.water_level) * 3.0));
            c = scaled(reflected, 1.0 + 0.12 * ripple);
        } else if (v >= t_.beach_level) {
            c = scaled(t_.beach_colour, 1.0 + 0.25 * (noise_.fbm(u * 80.0, v * 80.0, 3) - 0.5));
        }
        return c;
    }

    void put(int x, int y, const Colour& c)
    {
        if (x < 0 || y < 0 || x >= picture_.width || y >= picture_.height) return;
        std::uint8_t* p = picture_.pixel(x, y);
        p[0] = static_cast<std::uint8_t>(std::clamp(c.r, 0.0, 255.0));
        p[1] = static_cast<std::uint8_t>(std::clamp(c.g, 0.0, 255.0));
        p[2] = static_cast<std::uint8_t>(std::clamp(c.b, 0.0, 255.0));
    }

    double width_u() const { return picture_.width / scale_; }

    // The ground line of the nearest ridge that covers u lower than v.
    double ground(double u) const
    {
        return t_.ridges.empty() ? 0.7 : ridge_height(t_.ridges.back(), t_.ridges.size() - 1, u);
    }

    void tree(int k)
    {
        const double u = noise_.hash(k * 3) * width_u();
        const double size = 0.03 + 0.05 * noise_.hash(k * 3 + 1);
        const std::size_t layer = t_.ridges.size() > 1 ? t_.ridges.size() - 1 - static_cast<std::size_t>(k % 2) : 0;
        const double base = ridge_height(t_.ridges[layer], layer, u) + 0.01 + 0.15 * noise_.hash(k * 3 + 2);
        const double top = base - size * 2.2;
        fill_box(u - size, top, u + size, base, [&](double x, double y) -> std::optional<Colour> {
            const bool trunk = std::abs(x - u) < size * 0.12 && y > base - size * 0.5;
            if (trunk) return Colour{80, 55, 35};
            // A crown: a cone on the left half of the trees, a round one on the right.
            const double h = (base - size * 0.4 - y) / (size * 1.8);
            if (h < 0.0 || h > 1.0) return std::nullopt;
            const double half = k % 2 == 0 ? size * (1.0 - h) : size * std::sqrt(std::max(0.0, 1.0 - (2 * h - 1) * (2 * h - 1)));
            if (std::abs(x - u) > half * (0.85 + 0.3 * noise_.at(x * 200.0, y * 200.0))) return std::nullopt;
            const double light = 0.75 + 0.5 * (u - x) / size * 0.5 + 0.4 * (noise_.fbm(x * 120.0, y * 120.0, 3) - 0.5);
            return scaled(t_.tree_colour, light);
        });
    }

    void house(int k)
    {
        const double u = (0.15 + 0.7 * noise_.hash(100 + k)) * width_u();
        const double w = 0.06 + 0.04 * noise_.hash(101 + k), h = w * 0.7;
        const double base = ground(u) + 0.02;
        const Colour wall = mix(Colour{230, 220, 200}, Colour{200, 170, 140}, noise_.hash(102 + k));
        fill_box(u - w * 0.6, base - h - w * 0.5, u + w * 0.6, base, [&](double x, double y) -> std::optional<Colour> {
            const double dx = std::abs(x - u);
            if (y > base - h) {
                if (dx > w * 0.5) return std::nullopt;
                const bool window = std::fmod(std::abs(x - u + w), w / 3.0) < w / 8.0 && y > base - h * 0.75 &&
                                    y < base - h * 0.4;
                const bool door = dx < w * 0.07 && y > base - h * 0.5;
                if (door) return Colour{90, 50, 30};
                return window ? Colour{60, 80, 110} : scaled(wall, x < u - w * 0.3 ? 0.85 : 1.0);
            }
            // The roof, wider than the walls.
            const double above = base - h - y;
            if (dx > w * 0.6 * (1.0 - above / (w * 0.5))) return std::nullopt;
            return scaled(Colour{170, 50, 40}, 0.9 + 0.2 * std::sin(x * 900.0));
        });
    }

    void town_block(int k)
    {
        const double u = noise_.hash(200 + k) * width_u();
        const double w = 0.05 + 0.08 * noise_.hash(201 + k), h = 0.1 + 0.3 * noise_.hash(202 + k);
        const double base = 0.85 + 0.02 * (k % 3);
        const Colour wall = mix(Colour{90, 85, 100}, Colour{170, 150, 130}, noise_.hash(203 + k));
        const double lit = noise_.hash(204 + k);
        fill_box(u - w / 2, base - h, u + w / 2, base, [&](double x, double y) -> std::optional<Colour> {
            const double cx = std::fmod(x - (u - w / 2), 0.016), cy = std::fmod(y - (base - h), 0.022);
            if (cx > 0.004 && cx < 0.011 && cy > 0.006 && cy < 0.015 && y < base - 0.02) {
                const auto cell = static_cast<std::int64_t>(x * 1000.0) * 31 + static_cast<std::int64_t>(y * 1000.0);
                return noise_.hash(cell) < lit ? Colour{250, 220, 130} : Colour{40, 45, 60};
            }
            return scaled(wall, x < u ? 0.8 : 1.0);
        });
    }

    template <typename Shade>
    void fill_box(double u0, double v0, double u1, double v1, Shade shade)
    {
        const int x0 = static_cast<int>(std::floor(u0 * scale_)), x1 = static_cast<int>(std::ceil(u1 * scale_));
        const int y0 = static_cast<int>(std::floor(v0 * scale_)), y1 = static_cast<int>(std::ceil(v1 * scale_));
        for (int y = std::max(0, y0); y < std::min(picture_.height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(picture_.width, x1); ++x)
                if (const std::optional<Colour> c = shade((x + 0.5) / scale_, (y + 0.5) / scale_)) put(x, y, *c);
    }

    const Theme& t_;
    Noise noise_;
    RgbPicture& picture_;
    double scale_;  // pixels per picture height
};

}  // namespace

RgbPicture paint_landscape(LandscapeTheme theme, unsigned seed, int width, int height)
{
    RgbPicture picture(width, height);
    const Theme t = theme_for(theme);
    Painter(t, seed, picture).paint();
    return picture;
}
