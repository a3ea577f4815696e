// Canvas storage, down-scaling, conversion to bytes and the basic filled shapes.
#include "canvas.h"

namespace tavolin::make_assets {

// The pixel count is multiplied in size_t so that width times height is not computed in int.
Canvas::Canvas(int width, int height, Colour fill)
    : width_(width), height_(height), pixels_(std::size_t(width) * std::size_t(height), fill)
{
}

// Pixels outside the grid are dropped silently, so shapes may reach past the edges. Opacity is
// clamped to 0..1 before mixing.
void Canvas::blend(int x, int y, Colour colour, double opacity)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    Colour& pixel = at(x, y);
    pixel = mix(pixel, colour, clamp01(opacity));
}

// Integer halving drops the last column or row of an odd size: a 7x5 canvas gives 3x2.
Canvas Canvas::half_size() const
{
    Canvas half(width_ / 2, height_ / 2);
    for (int y = 0; y < half.height(); ++y)
        for (int x = 0; x < half.width(); ++x)
            half.at(x, y) = (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) +
                             at(2 * x + 1, 2 * y + 1)) * 0.25;
    return half;
}

std::vector<std::uint8_t> Canvas::rgb_bytes() const
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(pixels_.size() * 3);
    // Each channel is clamped, scaled and rounded half away from zero: 0.5 becomes 127.5 and then
    // 128.
    auto channel = [](double v) { return std::uint8_t(std::lround(clamp01(v) * 255.0)); };
    for (const Colour& c : pixels_) {
        bytes.push_back(channel(c.r));
        bytes.push_back(channel(c.g));
        bytes.push_back(channel(c.b));
    }
    return bytes;
}

// The box is shrunk by radius, and the distance to that core minus radius is returned. For box
// 0..10 by 0..10 with radius 2, point (5,5) gives qx = qy = -3, so -3 - 2 = -5, which is 5 inside
// the edge.
double rounded_box_distance(Box box, double radius, double x, double y)
{
    const double cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    const double hx = (box.right - box.left) / 2 - radius, hy = (box.bottom - box.top) / 2 - radius;
    const double qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

void fill_rounded_box(Canvas& canvas, Box box, double radius, Colour colour, double opacity)
{
    fill_shape(
        canvas, box, [&](double x, double y) { return rounded_box_distance(box, radius, x, y); },
        [&](double, double) { return colour; }, opacity);
}

void stroke_rounded_box(Canvas& canvas, Box box, double radius, double width, Colour colour,
                        double opacity)
{
    // The outline is centred on the box edge, half of `width` on each side. The bounds grow by the
    // full width so no covered pixel is skipped.
    const Box bounds{box.left - width, box.top - width, box.right + width, box.bottom + width};
    fill_shape(
        canvas, bounds,
        [&](double x, double y) { return std::fabs(rounded_box_distance(box, radius, x, y)) - width / 2; },
        [&](double, double) { return colour; }, opacity);
}

void fill_vertical_gradient(Canvas& canvas, Box box, Colour top, Colour bottom)
{
    // Radius 0 gives a sharp rectangle with anti-aliased edges. The colour follows the pixel
    // centre: with top 0 and bottom 10, y = 2.5 takes 25% of the way to `bottom`.
    fill_shape(
        canvas, box,
        [&](double x, double y) { return rounded_box_distance(box, 0, x, y); },
        [&](double, double y) { return mix(top, bottom, clamp01((y - box.top) / (box.bottom - box.top))); });
}

}  // namespace tavolin::make_assets
