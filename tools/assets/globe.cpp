// Each pixel of the ball: supersampled points on the disc, the sphere's surface normal there,
// its longitude and latitude on the panorama (tilted so the horizon curves), and simple light.
#include "globe.h"

namespace tavolin::make_assets {
namespace {

using std::numbers::pi;

Colour panorama_at(const Canvas& panorama, double longitude, double latitude)
{
    const int w = panorama.width(), h = panorama.height();
    double u = longitude / (2 * pi);
    u -= std::floor(u);
    const int column = std::min(w - 1, int(u * w));
    const int row = std::clamp(int((0.5 - latitude / pi) * h), 0, h - 1);
    return panorama.at(column, row);
}

// The colour of the ball where the unit normal, seen from the front, is (nx, ny, nz).
Colour ball_colour(const Canvas& panorama, double nx, double ny, double nz)
{
    // Tilt the ball away from the viewer: the lake and the meadow face us, the horizon bows up.
    const double tilt = -0.22;
    const double ty = ny * std::cos(tilt) + nz * std::sin(tilt);
    const double tz = -ny * std::sin(tilt) + nz * std::cos(tilt);
    // The view opens at longitude 262 (the lake); longitude grows to the right.
    const double longitude = 262 * pi / 180 + std::atan2(nx, tz);
    const double latitude = std::asin(std::clamp(ty, -1.0, 1.0));
    const Colour surface = panorama_at(panorama, longitude, latitude);
    const double light = 0.72 + 0.38 * std::max(0.0, -0.45 * nx + 0.55 * ny + 0.7 * nz);
    const double shine = std::pow(std::max(0.0, -0.35 * nx + 0.5 * ny + 0.79 * nz), 40) * 0.45;
    return surface * light + Colour{1, 1, 1} * shine;
}

}  // namespace

void draw_globe(Canvas& target, const Canvas& panorama, double x, double y, double radius)
{
    const Colour rim = rgb(0x0C1A30);
    const int samples = 5;
    for (int py = int(std::floor(y - radius - 1)); py <= int(std::ceil(y + radius + 1)); ++py)
        for (int px = int(std::floor(x - radius - 1)); px <= int(std::ceil(x + radius + 1)); ++px) {
            Colour sum{};
            int inside = 0;
            for (int j = 0; j < samples; ++j)
                for (int i = 0; i < samples; ++i) {
                    const double sx = (px + (i + 0.5) / samples - x) / radius;
                    const double sy = (py + (j + 0.5) / samples - y) / radius;
                    const double r2 = sx * sx + sy * sy;
                    if (r2 >= 1)
                        continue;
                    ++inside;
                    const double rim_width = 1.3 / radius;
                    sum = sum + (std::sqrt(r2) > 1 - rim_width
                                     ? rim
                                     : ball_colour(panorama, sx, -sy, std::sqrt(1 - r2)));
                }
            if (inside)
                target.blend(px, py, sum * (1.0 / inside), double(inside) / (samples * samples));
        }
}

}  // namespace tavolin::make_assets
