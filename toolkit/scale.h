// Twips and pixels: the scale modes of forms and picture boxes and the conversions between
// a scale and the pixel grid. Pure arithmetic; the twips per pixel come from Screen.
#pragma once

#include <cmath>

namespace toolkit {

// The scale of a container's inside, for its own ScaleWidth/ScaleHeight and its children's
// places. Values as the toolkit numbers them (twips 1, pixels 3).
enum class ScaleMode { Twips = 1, Pixels = 3 };

// Scale units to whole pixels: a fraction is rounded to the nearest pixel, halves to even
// (75.5 px -> 76, 74.5 px -> 74; 811.25 px from twips -> 811).
inline int ToPixels(double value, ScaleMode mode, double twips_per_pixel) {
  const double pixels = mode == ScaleMode::Twips ? value / twips_per_pixel : value;
  return static_cast<int>(std::nearbyint(pixels));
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
