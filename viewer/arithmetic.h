// How the viewer steps its state: single-precision values computed in double precision and
// rounded when stored, the field of view in 32-bit whole degrees, and the limits of both.
#pragma once

#include <cmath>
#include <cstdint>

namespace viewer_arithmetic {

inline constexpr std::int32_t kNarrowestView = 60;
inline constexpr std::int32_t kWidestView = 120;
// The scale limits as single-precision values: 0.0032099999953061342 and 9.999990463256836.
inline constexpr float kSmallestScale = 0.00321f;
inline constexpr float kLargestScale = 9.99999f;

// value + step, in double precision, stored as single precision.
inline float Added(float value, double step) {
  return static_cast<float>(static_cast<double>(value) + step);
}

// value * factor, in double precision, stored as single precision.
inline float Multiplied(float value, double factor) {
  return static_cast<float>(static_cast<double>(value) * factor);
}

// A field of view moved by a fractional step: rounded to whole degrees, halves to even.
inline std::int32_t RoundedView(std::int32_t view, double step) {
  return static_cast<std::int32_t>(std::nearbyint(static_cast<double>(view) + step));
}

inline std::int32_t AtMostWidest(std::int32_t view) { return view > kWidestView ? kWidestView : view; }
inline std::int32_t AtLeastNarrowest(std::int32_t view) { return view < kNarrowestView ? kNarrowestView : view; }

}  // namespace viewer_arithmetic
