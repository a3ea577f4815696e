// The generator's picture in the making: a grid of floating-point RGB colours, top row first,
// with anti-aliased filling of shapes given as signed-distance functions (our tiny rasteriser).
#pragma once

#include "geometry.h"

#include <cstdint>
#include <vector>

namespace tavolin::make_assets {

class Canvas {
public:
    Canvas(int width, int height, Colour fill = {});

    int width() const { return width_; }
    int height() const { return height_; }
    Colour& at(int x, int y) { return pixels_[index(x, y)]; }
    Colour at(int x, int y) const { return pixels_[index(x, y)]; }

    // Lays `colour` over the pixel with the given opacity (0 to 1); outside pixels are ignored.
    void blend(int x, int y, Colour colour, double opacity);

    // The same picture at half the width and height, each pixel the mean of a 2x2 block.
    Canvas half_size() const;

    // 8-bit RGB triples, rows top to bottom, channels rounded and clamped to 0..255.
    std::vector<std::uint8_t> rgb_bytes() const;

private:
    std::size_t index(int x, int y) const { return std::size_t(y) * std::size_t(width_) + std::size_t(x); }

    int width_;
    int height_;
    std::vector<Colour> pixels_;
};

struct Box {
    double left, top, right, bottom;
};

// Signed distance, in pixels, from (x, y) to a rectangle with rounded corners; negative inside.
double rounded_box_distance(Box box, double radius, double x, double y);

// Fills a shape: `distance(x, y)` is a signed distance in pixels (negative inside), `paint(x, y)`
// the colour at that point; edge pixels get partial opacity. Only pixels in `bounds` are visited.
template <class Distance, class Paint>
void fill_shape(Canvas& canvas, Box bounds, Distance distance, Paint paint, double opacity = 1)
{
    const int x0 = std::max(0, int(std::floor(bounds.left)));
    const int x1 = std::min(canvas.width(), int(std::ceil(bounds.right)));
    const int y0 = std::max(0, int(std::floor(bounds.top)));
    const int y1 = std::min(canvas.height(), int(std::ceil(bounds.bottom)));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const double cx = x + 0.5, cy = y + 0.5;
            const double coverage = clamp01(0.5 - distance(cx, cy));
            if (coverage > 0)
                canvas.blend(x, y, paint(cx, cy), coverage * opacity);
        }
    }
}

// A rounded rectangle in one colour, or only its outline of the given width.
void fill_rounded_box(Canvas& canvas, Box box, double radius, Colour colour, double opacity = 1);
void stroke_rounded_box(Canvas& canvas, Box box, double radius, double width, Colour colour,
                        double opacity = 1);

// A box filled with a vertical gradient from `top` to `bottom`.
void fill_vertical_gradient(Canvas& canvas, Box box, Colour top, Colour bottom);

}  // namespace tavolin::make_assets
