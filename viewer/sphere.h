// The panorama sphere as `Objekt` issues it: 32 latitude bands from the south pole to the
// north pole, each one quad strip of 64 quads, every vertex with its texture coordinate.
// Issued to a sink (OpenGL in `Objekt`, a recorder in the tests) with the exact constants,
// computed in double precision and rounded to single precision at each call.
#pragma once

#include "toolkit/runtime_error.h"

#include <cmath>
#include <cstdint>

namespace sphere {

// What a sink receives, in this order per band: begin_strip, colour(1, 1, 1), then 65 pairs
// of (tex_coord, vertex) upper then lower, then end_strip.
template <class Sink>
concept SphereSink = requires(Sink& s, float f) {
  s.begin_strip();
  s.colour(f, f, f);
  s.tex_coord(f, f);
  s.vertex(f, f, f);
  s.end_strip();
};

// Every call into the sink is a statement of its own whose failure is skipped
// (toolkit::resume_next), as Objekt asks; the double arithmetic between them cannot fail.
template <SphereSink Sink>
void issue(Sink& sink) {
  using toolkit::resume_next;
  // 3.14159265358979 as written, not the full-precision constant.
  const double pi = 3.14159265358979;
  const std::int16_t N = 64;
  const double full_turn = 2 * pi;
  const double quarter_turn = pi / 2;
  const std::int16_t radius = 80;
  const std::int16_t factor = 100;

  // The bound is 32 - 0.0981..., so the last band is 31.
  for (int i = 0; i <= static_cast<double>(N) / 2 - full_turn / N; ++i) {
    const double lower_latitude = i * full_turn / N - quarter_turn;
    const double upper_latitude = (i + 1) * full_turn / N - quarter_turn;
    resume_next([&] { sink.begin_strip(); });
    resume_next([&] { sink.colour(1.0f, 1.0f, 1.0f); });
    for (int j = 0; j <= N; ++j) {
      const double longitude = j * full_turn / N;
      const auto issue_vertex = [&](double latitude, int row) {
        const double c = std::cos(latitude);
        const double x = radius * c * std::cos(longitude);
        const double y = radius * std::sin(latitude);
        const double z = radius * c * std::sin(longitude);
        resume_next([&] {
          sink.tex_coord(static_cast<float>(static_cast<double>(j) / N),
                         static_cast<float>(2.0 * row / N));
        });
        resume_next([&] {
          sink.vertex(static_cast<float>(x * factor), static_cast<float>(y * factor),
                      static_cast<float>(z * factor));
        });
      };
      // Upper vertex first, then lower: the strip runs upper, lower, upper, lower ...
      issue_vertex(upper_latitude, i + 1);
      issue_vertex(lower_latitude, i);
    }
    resume_next([&] { sink.end_strip(); });
  }
}

}  // namespace sphere
