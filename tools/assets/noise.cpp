// Gradient noise on an integer lattice: each corner's gradient is one of twelve edge directions
// of a cube, chosen by a hash of its coordinates; corner contributions blended with a quintic.
#include "noise.h"

#include <cstdint>

namespace tavolin::make_assets {
namespace {

// Alternates xor-shifts with multiplications by odd constants; each step is invertible on 32-bit
// values, so distinct inputs never collide.
std::uint32_t mix_bits(std::uint32_t h)
{
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

std::uint32_t lattice_hash(std::int32_t x, std::int32_t y, std::int32_t z, unsigned seed)
{
    // The seed offsets x before the coordinates are chained through the mixer one at a time;
    // negative coordinates wrap on the cast to unsigned, which is well defined.
    std::uint32_t h = mix_bits(static_cast<std::uint32_t>(x) + 0x9E3779B9u * (seed + 1));
    h = mix_bits(h ^ static_cast<std::uint32_t>(y));
    return mix_bits(h ^ static_cast<std::uint32_t>(z));
}

double corner(std::int32_t x, std::int32_t y, std::int32_t z, unsigned seed, Vec3 offset)
{
    static constexpr Vec3 gradients[12] = {{1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0},
                                           {1, 0, 1}, {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1},
                                           {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1}};
    // The chosen gradient is dotted with the point's offset from this corner, so each corner
    // contributes 0 at the corner itself.
    return dot(gradients[lattice_hash(x, y, z, seed) % 12], offset);
}

// 6t^5 - 15t^4 + 10t^3 is 0 at 0 and 1 at 1, with zero first and second derivatives at both ends,
// so cell borders show no creases; fade(0.5) = 0.5.
double fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

}  // namespace

double gradient_noise(Vec3 p, unsigned seed)
{
    // floor rather than truncation keeps negative points in the right cell: -0.3 falls in cell -1,
    // with f = 0.7.
    const double fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
    const auto x = static_cast<std::int32_t>(fx), y = static_cast<std::int32_t>(fy),
               z = static_cast<std::int32_t>(fz);
    const Vec3 f{p.x - fx, p.y - fy, p.z - fz};
    const double u = fade(f.x), v = fade(f.y), w = fade(f.z);
    auto at = [&](int dx, int dy, int dz) {
        return corner(x + dx, y + dy, z + dz, seed, f - Vec3{double(dx), double(dy), double(dz)});
    };
    // Blends the eight corners along x, then y, then z, using the faded weights.
    const double x00 = mix(at(0, 0, 0), at(1, 0, 0), u), x10 = mix(at(0, 1, 0), at(1, 1, 0), u);
    const double x01 = mix(at(0, 0, 1), at(1, 0, 1), u), x11 = mix(at(0, 1, 1), at(1, 1, 1), u);
    return mix(mix(x00, x10, v), mix(x01, x11, v), w);
}

double fractal_noise(Vec3 p, int octaves, unsigned seed, double footprint)
{
    double sum = 0, weight = 1, total = 0, frequency = 1;
    for (int i = 0; i < octaves; ++i) {
        // A layer fades out as its wavelength nears two samples.
        const double keep = footprint > 0 ? 1 - smoothstep(0.2, 0.5, frequency * footprint) : 1;
        // Each octave gets its own seed, so the layers are independent fields.
        sum += keep * weight * gradient_noise(p * frequency, seed + 101 * unsigned(i));
        // The weight is counted in total even when a layer is faded, so faded layers pull the sum
        // towards 0 instead of rescaling the others.
        total += weight;
        weight *= 0.5;
        frequency *= 2.03;
    }
    return sum / total * 1.6;
}

double ridged_noise(Vec3 p, int octaves, unsigned seed)
{
    double sum = 0, weight = 1, total = 0, frequency = 1, previous = 1;
    for (int i = 0; i < octaves; ++i) {
        // Scaling by 1.4 can push n below 0, but it is squared next, so the crest stays
        // non-negative.
        const double n = 1 - std::fabs(gradient_noise(p * frequency, seed + 77 * unsigned(i)) * 1.4);
        // The previous crest weights the next one, so finer detail is strongest on crests; the
        // first octave uses 1.
        const double crest = n * n * (0.35 + 0.65 * previous);
        sum += weight * crest;
        total += weight;
        previous = crest;
        weight *= 0.5;
        frequency *= 2.1;
    }
    return clamp01(sum / total);
}

double cell_hash(int i, int j, unsigned seed)
{
    // A fixed z keeps these hashes apart from the noise lattice's, and dividing by 2^32 maps them
    // into [0, 1).
    return lattice_hash(i, j, 0x5EED, seed) / 4294967296.0;
}

}  // namespace tavolin::make_assets
