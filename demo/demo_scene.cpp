#include "demo_scene.h"

#include <cmath>

namespace {

// A position that bounces between 0 and span: a triangle wave.
int bounce(int step, int span)
{
    if (span <= 0) return 0;
    const int period = 2 * span;
    const int at = step % period;
    return at < span ? at : period - at;
}

struct Ball {
    int speed_x, speed_y, radius;
    std::uint8_t red, green, blue;
};

const Ball balls[] = {
    {5, 3, 22, 230, 220, 110},
    {3, 6, 16, 220, 80, 60},
    {7, 4, 12, 240, 240, 240},
};

}  // namespace

void render_demo_frame(int frame, RgbPicture& picture)
{
    for (int y = 0; y < picture.height; ++y) {
        // A blue sky, lighter towards the horizon, over green hills that
        // scroll left two pixels per frame.
        const double fade = static_cast<double>(y) / picture.height;
        for (int x = 0; x < picture.width; ++x) {
            std::uint8_t* p = picture.pixel(x, y);
            const double hill = picture.height * (0.75 - 0.08 * std::sin((x + 2 * frame) / 23.0) -
                                                  0.05 * std::sin((x + 2 * frame) / 9.0));
            if (y > hill) {
                const double depth = (y - hill) / (picture.height - hill + 1.0);
                p[0] = static_cast<std::uint8_t>(70 - 40 * depth);
                p[1] = static_cast<std::uint8_t>(180 - 70 * depth);
                p[2] = static_cast<std::uint8_t>(60 - 30 * depth);
            } else {
                p[0] = static_cast<std::uint8_t>(90 + 80 * fade);
                p[1] = static_cast<std::uint8_t>(70 + 110 * fade);
                p[2] = static_cast<std::uint8_t>(230 - 10 * fade);
            }
        }
    }
    for (const Ball& ball : balls) {
        const int cx = ball.radius + bounce(frame * ball.speed_x, picture.width - 2 * ball.radius);
        const int cy = ball.radius + bounce(frame * ball.speed_y, picture.height - 2 * ball.radius);
        for (int y = cy - ball.radius; y <= cy + ball.radius; ++y)
            for (int x = cx - ball.radius; x <= cx + ball.radius; ++x) {
                if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) continue;
                const int dx = x - cx, dy = y - cy;
                if (dx * dx + dy * dy > ball.radius * ball.radius) continue;
                // Lit from the top left.
                const double light = 1.0 - 0.5 * std::hypot(dx + ball.radius / 3, dy + ball.radius / 3) / ball.radius;
                const double shade = light < 0.3 ? 0.3 : light;
                std::uint8_t* p = picture.pixel(x, y);
                p[0] = static_cast<std::uint8_t>(ball.red * shade);
                p[1] = static_cast<std::uint8_t>(ball.green * shade);
                p[2] = static_cast<std::uint8_t>(ball.blue * shade);
            }
    }
}
