// Twips and pixels: the scale modes of forms and picture boxes and the conversions between
// a scale and the pixel grid. Pure arithmetic; the twips per pixel come from Screen.
#pragma once

#include <cmath>

namespace toolkit {

// The scale of a container's inside, for its own ScaleWidth/ScaleHeight and its children's
// places. Values as the toolkit numbers them (twips 1, pixels 3).
enum class ScaleMode { Twips = 1, Pixels = 3 };

// Scale units to whole pixels. Twips lose their fraction of a pixel (811.25 px -> 811,
// 973.5 px -> 973), as the settings window's sizes are given; a twips per pixel that is no
// whole number (9.6 at 150 dots per inch, held as a float) must not lose a whole pixel to
// its rounding, so a value within a thousandth below a whole pixel counts as that pixel.
// Pixels are rounded to the nearest, halves to even (75.5 -> 76, 74.5 -> 74).
inline int ToPixels(double value, ScaleMode mode, double twips_per_pixel) {
  if (mode == ScaleMode::Twips) return static_cast<int>(std::trunc(value / twips_per_pixel + 1e-3));
  return static_cast<int>(std::nearbyint(value));
}

// Pixels to scale units, exactly (no rounding).
inline double FromPixels(double pixels, ScaleMode mode, double twips_per_pixel) {
  return mode == ScaleMode::Twips ? pixels * twips_per_pixel : pixels;
}

// Design places are given in twips; this turns them into a container's scale.
inline double TwipsToScale(double twips, ScaleMode mode, double twips_per_pixel) {
  return mode == ScaleMode::Twips ? twips : twips / twips_per_pixel;
}

}  // namespace toolkit
