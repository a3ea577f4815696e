// Perspective views of a panorama: each view pixel's direction, then the panorama sampled
// bilinearly at that longitude and latitude (wrapping around in longitude).
#include "preview.h"

namespace tavolin::make_assets {
namespace {

// Bilinear lookup between four pixel centres. Columns wrap with ((c % w) + w) % w, which also
// handles negative indices: column -0.5 gives c0 = -1, which maps to w - 1, so the last and first
// columns are blended. Rows are clamped instead, and r0 + 1 is capped at h - 1.
Colour sample(const Canvas& panorama, double column, double row)
{
    const int w = panorama.width(), h = panorama.height();
    row = std::clamp(row, 0.0, h - 1.0);
    const int c0 = int(std::floor(column)), r0 = int(std::floor(row));
    const double fc = column - c0, fr = row - r0;
    auto at = [&](int c, int r) { return panorama.at(((c % w) + w) % w, std::min(r, h - 1)); };
    return mix(mix(at(c0, r0), at(c0 + 1, r0), fc), mix(at(c0, r0 + 1), at(c0 + 1, r0 + 1), fc), fr);
}

}  // namespace

Canvas perspective_view(const Canvas& panorama, double longitude, double pitch, double field_of_view,
                        int width, int height)
{
    // Camera frame: forward at (longitude, pitch); right towards growing longitude; up.
    const Vec3 forward{std::cos(pitch) * std::cos(longitude), std::sin(pitch), std::cos(pitch) * std::sin(longitude)};
    const Vec3 right{-std::sin(longitude), 0, std::cos(longitude)};
    const Vec3 up{-std::sin(pitch) * std::cos(longitude), std::cos(pitch), -std::sin(pitch) * std::sin(longitude)};
    const double half = std::tan(field_of_view / 2);
    Canvas view(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Scaling by width / height keeps pixels square; sy is positive at the top row because
            // image rows grow downwards.
            const double sx = ((x + 0.5) / width * 2 - 1) * half * width / height;
            const double sy = (1 - (y + 0.5) / height * 2) * half;
            const Vec3 d = normalised(forward + right * sx + up * sy);
            // atan2 returns (-pi, pi], so shifting negatives gives longitude in [0, 2 pi).
            double l = std::atan2(d.z, d.x);
            if (l < 0)
                l += 2 * std::numbers::pi;
            // Clamping keeps asin defined when rounding pushes d.y just past ±1.
            const double latitude = std::asin(std::clamp(d.y, -1.0, 1.0));
            // Pixel centres sit at .5, so subtracting 0.5 turns a coordinate into a sample
            // position. Latitude 0 gives row height / 2 - 0.5, halfway between the two middle
            // rows.
            const double column = l / (2 * std::numbers::pi) * panorama.width() - 0.5;
            const double row = (0.5 - latitude / std::numbers::pi) * panorama.height() - 0.5;
            view.at(x, y) = sample(panorama, column, row);
        }
    return view;
}

}  // namespace tavolin::make_assets
