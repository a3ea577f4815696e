// Small value types of the picture generator: 3D vectors (directions, noise coordinates) and
// RGB colours in [0, 1], with the few operations the scene and the drawing code use.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavolin::make_assets {

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr Vec3 operator*(Vec3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
constexpr double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline double length(Vec3 a) { return std::sqrt(dot(a, a)); }
inline Vec3 normalised(Vec3 a) { return a * (1.0 / length(a)); }

struct Colour {
    double r = 0, g = 0, b = 0;
};

constexpr Colour operator+(Colour a, Colour b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
constexpr Colour operator*(Colour a, double k) { return {a.r * k, a.g * k, a.b * k}; }
constexpr Colour operator*(Colour a, Colour b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }

// An 8-bit-per-channel colour written as 0xRRGGBB, for palettes.
constexpr Colour rgb(unsigned hex)
{
    return {((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0};
}

constexpr double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
constexpr double mix(double a, double b, double t) { return a + (b - a) * t; }
constexpr Colour mix(Colour a, Colour b, double t) { return a + (b + a * -1.0) * t; }

constexpr double smoothstep(double edge0, double edge1, double v)
{
    const double t = clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

constexpr double degrees(double d) { return d * std::numbers::pi / 180.0; }

}  // namespace tavolin::make_assets
