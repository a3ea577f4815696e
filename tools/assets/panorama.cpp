// The lakeside landscape: sky with sun and clouds, two mountain ranges and a far tree line,
// a lake that mirrors them, meadow, fields and a few trees. The viewer stands on a low hill
// above the lake; the sun stands low over the lake, left of the view the viewer opens with.
#include "panorama.h"

#include "noise.h"

#include <array>
#include <thread>
#include <vector>

namespace tavolin::make_assets {
namespace {

using std::numbers::pi;

constexpr double eye_height = 25;  // metres above the meadow and the lake
const double sun_longitude = degrees(232);
const double sun_elevation = degrees(22);
const double path_longitude = degrees(292);  // the path to the landing stage

Vec3 direction_at(double longitude, double elevation)
{
    return {std::cos(elevation) * std::cos(longitude), std::sin(elevation),
            std::cos(elevation) * std::sin(longitude)};
}

const Vec3 sun = direction_at(sun_longitude, sun_elevation);

double longitude_of(Vec3 d)
{
    const double l = std::atan2(d.z, d.x);
    return l < 0 ? l + 2 * pi : l;
}

// A point on a circle of the given radius at this longitude, lifted to height z: noise sampled
// there is periodic in longitude.
Vec3 on_circle(double longitude, double radius, double z = 0)
{
    return {radius * std::cos(longitude), radius * std::sin(longitude), z};
}

// 1 at `centre`, falling smoothly to 0 half a turn away; `sharpness` narrows it.
double bump(double longitude, double centre, double sharpness)
{
    return std::pow((1 + std::cos(longitude - centre)) / 2, sharpness);
}

// Angular distance between two longitudes, 0 to pi.
double longitude_gap(double a, double b)
{
    return std::fabs(std::remainder(a - b, 2 * pi));
}

// Which way the sun lies from a line of sight at this longitude: +1 towards growing longitude.
double sun_side(double longitude) { return std::sin(sun_longitude - longitude) >= 0 ? 1 : -1; }

// Coverage of an edge: `inside` is how far (in the units of `footprint`) the point lies inside.
double edge_coverage(double inside, double footprint) { return clamp01(inside / footprint + 0.5); }

const Colour zenith_blue = rgb(0x2A5CA8);
const Colour horizon_haze = rgb(0xC4D8E6);
const Colour ground_haze = rgb(0xA9BECB);

struct MountainLook {
    Colour shadow, sunlit;
    double grain;         // size of the ridges: larger, finer
    double snowline;      // elevation (radians) above which snow lies
    double wood_top;      // elevation up to which the foot is wooded
    double haze;          // paleness of the whole range
    double haze_at_foot;  // and the extra paleness at its foot
    unsigned seed;
};

struct Tree {
    double longitude;
    double distance;      // metres from the viewer's foot, on the ground
    double trunk;         // height of the bare trunk
    double crown_radius;  // half width of the crown
    double crown_height;  // half height of the crown
};

class Landscape {
public:
    Landscape();

    Colour look(Vec3 d, double pixel_angle) const
    {
        return d.y >= 0 ? above_horizon(d, pixel_angle) : below_horizon(d, pixel_angle);
    }

private:
    Colour sky(Vec3 d, double pixel_angle) const;
    Colour above_horizon(Vec3 d, double pixel_angle) const;
    Colour mountain(double longitude, double elevation, double ridge, double pixel_angle,
                    const MountainLook& look) const;
    Colour below_horizon(Vec3 d, double pixel_angle) const;
    Colour water(Vec3 d, double from_shore, double x, double z, double footprint, double pixel_angle) const;
    Colour land(double longitude, double distance, double x, double z, double footprint) const;
    Colour fields(double x, double z, double footprint) const;
    double tree_shadow(double x, double z) const;
    Colour trees_over(Colour behind, Vec3 d, double pixel_angle) const;

    double far_range(double longitude) const;
    double middle_range(double longitude) const;
    double near_hills(double longitude, double pixel_angle) const;
    double tree_line(double longitude, double pixel_angle) const;
    double shore_distance(double longitude) const;
    double path_distance(double x, double z) const;
    double jetty_distance(double x, double z) const;

    std::vector<Tree> trees_;  // farthest first
};

Landscape::Landscape()
{
    // Groups of trees on the lake's near shore, leaving the middle of the view open, and
    // single trees over the meadow, none on the path.
    static constexpr double shore_groups[] = {192, 197, 203, 211, 240, 246, 318, 325, 331, 338};
    int i = 0;
    for (const double at : shore_groups) {
        Tree t{};
        t.longitude = degrees(at + 3 * (cell_hash(i, 1, 7) - 0.5));
        t.distance = shore_distance(t.longitude) - 5 - 6 * cell_hash(i, 2, 7);
        trees_.push_back(t);
        ++i;
    }
    for (; i < 40; ++i) {
        Tree t{};
        t.longitude = 2 * pi * cell_hash(i, 3, 7);
        t.distance = 35 + 210 * cell_hash(i, 4, 7);
        if (t.distance > shore_distance(t.longitude) - 8 || longitude_gap(t.longitude, path_longitude) < degrees(12))
            continue;
        trees_.push_back(t);
    }
    for (std::size_t k = 0; k < trees_.size(); ++k) {
        Tree& t = trees_[k];
        const int n = int(k);
        t.trunk = 2.2 + 1.8 * cell_hash(n, 5, 7);
        t.crown_radius = 2.4 + 2.0 * cell_hash(n, 6, 7);
        t.crown_height = t.crown_radius * (1.1 + 0.5 * cell_hash(n, 8, 7));
    }
    std::sort(trees_.begin(), trees_.end(),
              [](const Tree& a, const Tree& b) { return a.distance > b.distance; });
}

// Elevation (radians) of the far, snow-capped range's ridge: high behind the lake, a second
// group of peaks across from it, lower between.
double Landscape::far_range(double longitude) const
{
    const double massif = 0.3 + 0.7 * bump(longitude, degrees(250), 2.0) +
                          0.5 * bump(longitude, degrees(20), 6);
    const double rolling = 0.5 + 0.5 * fractal_noise(on_circle(longitude, 1.6), 3, 11);
    const double peaks = ridged_noise(on_circle(longitude, 3.4, 0.5), 7, 12);
    return degrees(2.0 + 2.5 * rolling + 15.0 * massif * std::pow(peaks, 2.6));
}

// Elevation of the nearer, darker range in front of the far one, on the lake's left.
double Landscape::middle_range(double longitude) const
{
    const double presence = bump(longitude, degrees(195), 3.0) + 0.6 * bump(longitude, degrees(320), 5.0);
    const double shape = ridged_noise(on_circle(longitude, 4.5, 2.5), 5, 13);
    return degrees(0.8 + 7.0 * presence * shape);
}

// Elevation of the forested hills on the fields' side, opposite the lake.
double Landscape::near_hills(double longitude, double pixel_angle) const
{
    const double presence = bump(longitude, degrees(78), 1.4);
    const double shape = 0.5 + 0.5 * fractal_noise(on_circle(longitude, 2.6, 3.0), 4, 21);
    const double crowns = fractal_noise(on_circle(longitude, 70, 1.0), 3, 22, pixel_angle * 70);
    return degrees(0.3 + 5.5 * presence * shape + 0.12 * crowns);
}

// Elevation of the woods along the far shore and the horizon all round.
double Landscape::tree_line(double longitude, double pixel_angle) const
{
    return degrees(0.25 + 0.12 * fractal_noise(on_circle(longitude, 90, 2.0), 3, 31, pixel_angle * 90));
}

// Distance from the viewer to the lake's near shore at this longitude; the lake fills a sector
// around longitude 262, its shore curving away to the horizon at the sector's ends.
double Landscape::shore_distance(double longitude) const
{
    const double gap = longitude_gap(longitude, degrees(262));
    const double window = smoothstep(degrees(92), degrees(60), gap);
    const double wander = 56 + 16 * fractal_noise(on_circle(longitude, 2.2, 5.0), 3, 41);
    return wander / std::max(window, 1e-4);
}

// Signed distance (metres, negative inside) from a ground point to the path that runs from
// under the viewer's feet to the lake shore, and on to the end of the landing stage.
double Landscape::path_distance(double x, double z) const
{
    const double ux = std::cos(path_longitude), uz = std::sin(path_longitude);
    const double along = x * ux + z * uz, across = x * uz - z * ux;
    const double end = shore_distance(path_longitude) + 1;
    const double wiggle = 3.5 * std::sin(along / 11) * smoothstep(0, 12, along) * smoothstep(end, end - 12, along);
    const double sideways = std::fabs(across - wiggle) - 0.9;
    const double lengthwise = std::max(-160 - along, along - end);
    return std::max(sideways, lengthwise);
}

// Signed distance (metres, negative inside) to the wooden landing stage on the water.
double Landscape::jetty_distance(double x, double z) const
{
    const double ux = std::cos(path_longitude), uz = std::sin(path_longitude);
    const double along = x * ux + z * uz, across = x * uz - z * ux;
    const double start = shore_distance(path_longitude) - 2;
    return std::max(std::fabs(across) - 1.4, std::max(start - along, along - (start + 26)));
}

Colour Landscape::sky(Vec3 d, double pixel_angle) const
{
    const double up = std::max(d.y, 0.0);
    Colour colour = mix(horizon_haze, zenith_blue, std::pow(up, 0.55));

    // The sun: a warm wide glow, a bright halo and the disc.
    const double angle = std::acos(std::clamp(dot(d, sun), -1.0, 1.0));
    colour = colour + rgb(0xFFD9A0) * (0.32 * std::exp(-angle * angle / 0.12));
    colour = colour + rgb(0xFFF2D8) * (0.55 * std::exp(-angle / 0.045));
    const double disc = edge_coverage(degrees(1.1) - angle, pixel_angle);
    colour = mix(colour, rgb(0xFFFDF4), disc);

    // Clouds on a layer overhead, seen in perspective: the direction projected onto the layer.
    const double lift = up + 0.12;
    const Vec3 layer{d.x / lift * 1.7, d.z / lift * 1.7, 0.37};
    const double footprint = pixel_angle * 1.7 / (lift * lift);
    const double heap = fractal_noise(layer, 7, 51, footprint);
    const double spread = 0.5 + 0.5 * fractal_noise(layer * 0.23, 2, 52);
    const double density = smoothstep(0.02, 0.5, heap + 0.55 * spread - 0.42) * smoothstep(0.0, 0.09, up);
    if (density <= 0)
        return colour;
    const Vec3 towards_sun = normalised(Vec3{sun.x, sun.z, 0}) * 0.06;
    const double sunward = fractal_noise(layer + towards_sun, 7, 51, footprint);
    const double lit = clamp01(0.55 + (heap - sunward) * 3.0);
    Colour cloud = mix(rgb(0x8C94A6), rgb(0xFBF8F2), lit);
    cloud = cloud + rgb(0xFFE7C2) * (0.5 * std::exp(-angle / 0.18) * (1 - density));
    cloud = mix(cloud, horizon_haze, 0.55 * (1 - smoothstep(0.0, 0.35, up)));
    return mix(colour, cloud, density * 0.92);
}

// One mountain range seen from afar: rock lit on the sun's side of its ridges, snow above a
// wavering snow line, its foot wooded, everything paled by the air in between.
Colour Landscape::mountain(double longitude, double elevation, double ridge, double pixel_angle,
                           const MountainLook& look) const
{
    const double step = degrees(0.3);
    auto relief = [&](double l, double e) {
        return ridged_noise(on_circle(l, look.grain, e * look.grain * 1.5), 5, look.seed);
    };
    const double here = relief(longitude, elevation);
    const double slope = (relief(longitude + step, elevation) - relief(longitude - step, elevation)) / 2;
    const double fall = here - relief(longitude, elevation + step);
    const double lit = clamp01(0.5 + 4.0 * sun_side(longitude) * slope + 1.5 * fall);
    const double detail = fractal_noise(on_circle(longitude, 40, elevation * 300), 3, look.seed + 5, pixel_angle * 40);
    Colour colour = mix(look.shadow, look.sunlit, lit) * (0.92 + 0.12 * detail);

    const double snowline = look.snowline + degrees(1.2) * fractal_noise(on_circle(longitude, 16, elevation * 30), 4, look.seed + 9);
    const double snow = smoothstep(-degrees(0.15), degrees(0.15), elevation - snowline + degrees(2.5) * (here - 0.45));
    colour = mix(colour, mix(rgb(0x8E9DBB), rgb(0xF7F8FB), lit), snow);

    const double woods = smoothstep(look.wood_top, look.wood_top - degrees(0.8), elevation + degrees(0.6) * detail);
    colour = mix(colour, mix(rgb(0x1F3524), rgb(0x3F5C34), lit), woods);

    const double height = elevation / std::max(ridge, 1e-6);
    return mix(colour, horizon_haze, look.haze + look.haze_at_foot * (1 - height));
}

Colour Landscape::above_horizon(Vec3 d, double pixel_angle) const
{
    const double longitude = longitude_of(d);
    const double elevation = std::asin(std::clamp(d.y, -1.0, 1.0));
    Colour colour = sky(d, pixel_angle);

    static const MountainLook far_look{rgb(0x3A4560), rgb(0x9A9AA4), 3.0, degrees(7.5), degrees(0.8), 0.38, 0.25, 61};
    static const MountainLook middle_look{rgb(0x24303E), rgb(0x6E7264), 4.5, degrees(30), degrees(3.0), 0.22, 0.18, 63};

    const double ridge = far_range(longitude);
    const double on_far = edge_coverage(ridge - elevation, pixel_angle);
    if (on_far > 0)
        colour = mix(colour, mountain(longitude, elevation, ridge, pixel_angle, far_look), on_far);

    const double middle = middle_range(longitude);
    const double on_middle = edge_coverage(middle - elevation, pixel_angle);
    if (on_middle > 0)
        colour = mix(colour, mountain(longitude, elevation, middle, pixel_angle, middle_look), on_middle);

    const double hills = near_hills(longitude, pixel_angle);
    const double on_hills = edge_coverage(hills - elevation, pixel_angle);
    if (on_hills > 0) {
        const double step = degrees(0.3);
        auto wood = [&](double l) {
            return fractal_noise(on_circle(l, 30, elevation * 150), 5, 71, pixel_angle * 30);
        };
        const double lit = clamp01(0.5 + 1.8 * sun_side(longitude) * (wood(longitude + step) - wood(longitude - step)));
        const double texture = 0.85 + 0.3 * wood(longitude);
        const double clearing = smoothstep(0.25, 0.45, fractal_noise(on_circle(longitude, 6, elevation * 40), 3, 72));
        Colour forest = mix(rgb(0x1E3320), rgb(0x4E6B35), lit) * texture;
        forest = mix(forest, rgb(0x7D9A45) * texture, clearing);
        forest = mix(forest, horizon_haze, 0.22 + 0.18 * (1 - elevation / std::max(hills, 1e-6)));
        colour = mix(colour, forest, on_hills);
    }

    const double woods = tree_line(longitude, pixel_angle);
    const double on_woods = edge_coverage(woods - elevation, pixel_angle);
    if (on_woods > 0) {
        const double texture = 0.9 + 0.2 * fractal_noise(on_circle(longitude, 200, elevation * 500), 2, 81, pixel_angle * 200);
        const Colour woods_colour = mix(rgb(0x243A26) * texture, horizon_haze, 0.45);
        colour = mix(colour, woods_colour, on_woods);
    }
    return colour;
}

Colour Landscape::below_horizon(Vec3 d, double pixel_angle) const
{
    const double down = -d.y;  // sine of the angle below the horizon
    const double reach = eye_height / down;
    const double x = d.x * reach, z = d.z * reach;
    const double distance = std::hypot(x, z);
    const double footprint = std::min(pixel_angle * eye_height / (down * down), 1e6);
    const double longitude = longitude_of(d);
    const double shore = shore_distance(longitude);
    const double lake = edge_coverage(distance - shore, std::max(footprint, 0.3));

    Colour colour = land(longitude, distance, x, z, footprint);
    if (lake > 0)
        colour = mix(colour, water(d, distance - shore, x, z, footprint, pixel_angle), lake);
    colour = mix(colour, ground_haze, 1 - std::exp(-distance / 4200));
    return trees_over(colour, d, pixel_angle);
}

Colour Landscape::water(Vec3 d, double from_shore, double x, double z, double footprint,
                        double pixel_angle) const
{
    // Ripples tilt the mirror a little; they fade where one pixel covers many of them.
    auto waves = [&](double px, double pz) {
        return fractal_noise(Vec3{px * 0.22, pz * 0.55, 0.7}, 4, 91, footprint * 0.55);
    };
    const double h = 0.4;
    const double tilt_x = (waves(x + h, z) - waves(x - h, z)) / (2 * h);
    const double tilt_z = (waves(x, z + h) - waves(x, z - h)) / (2 * h);
    const Vec3 mirrored = normalised(Vec3{d.x + 0.9 * tilt_x, std::max(-d.y, 0.002), d.z + 0.9 * tilt_z});

    const double cosine = -d.y;
    const double fresnel = 0.02 + 0.98 * std::pow(1 - cosine, 5);
    const Colour reflection = above_horizon(mirrored, pixel_angle * 1.5);
    const Colour deep = rgb(0x123A46);
    const Colour shallow = rgb(0x4A6A52);
    const Colour body = mix(shallow, deep, smoothstep(0, 14, from_shore));
    Colour colour = mix(body, reflection * 0.92, std::max(fresnel, 0.4));
    const double glint = std::pow(std::max(dot(mirrored, sun), 0.0), 700.0);
    colour = colour + rgb(0xFFF1D0) * (2.0 * glint);

    // The landing stage: planks on posts, a little above the water.
    const double stage = edge_coverage(-jetty_distance(x, z), std::max(footprint, 0.05));
    if (stage > 0) {
        const double ux = std::cos(path_longitude), uz = std::sin(path_longitude);
        const double along = x * ux + z * uz;
        const double gaps = 1 - smoothstep(0.15, 0.3, footprint);
        const double plank = 0.88 + 0.12 * std::cos(along * 2 * pi / 0.35) * gaps;
        const Colour wood = rgb(0x8C6A48) * plank * (1 - 0.4 * tree_shadow(x, z));
        colour = mix(colour, wood, stage);
    }
    return colour;
}

Colour Landscape::land(double longitude, double distance, double x, double z, double footprint) const
{
    const Vec3 ground{x, z, 0.0};
    // Meadow: greens in large patches, grass texture, drifts of flowers.
    const double patches = fractal_noise(ground * 0.022, 4, 101, footprint * 0.022);
    const double dryness = fractal_noise(ground * 0.008 + Vec3{0, 0, 3}, 3, 109, footprint * 0.008);
    Colour meadow = mix(rgb(0x3F6E24), rgb(0x7E9C38), clamp01(0.5 + 0.9 * patches));
    meadow = mix(meadow, rgb(0xA7A457), smoothstep(0.2, 0.6, dryness) * 0.6);
    const double grass = fractal_noise(ground * 1.4, 5, 102, footprint * 1.4);
    meadow = meadow * (0.88 + 0.24 * grass);
    const double drift = smoothstep(0.3, 0.65, fractal_noise(ground * 0.45, 4, 103, footprint * 0.45)) *
                         smoothstep(0.05, 0.4, fractal_noise(ground * 0.04, 2, 104));
    const Colour petals = fractal_noise(ground * 0.07, 2, 105) > 0 ? rgb(0xE8D84E) : rgb(0xE9E4EE);
    meadow = mix(meadow, petals, drift * 0.35);

    // Fields begin some way off; on the lake's side the shore comes first.
    const double wander = 70 * fractal_noise(ground * 0.006, 2, 106);
    const double farm = smoothstep(170, 260, distance + wander);
    Colour colour = farm > 0 ? mix(meadow, fields(x, z, footprint), farm) : meadow;

    // A strip of sand and reeds at the water's edge.
    const double shore = shore_distance(longitude);
    const double beach = smoothstep(shore - 7 - 3 * patches, shore - 2.5, distance);
    if (beach > 0) {
        const double reeds = smoothstep(0.0, 0.35, fractal_noise(ground * 0.08, 3, 107, footprint * 0.08));
        colour = mix(colour, mix(rgb(0xBBA77A), rgb(0x5F6B2E), reeds), beach);
    }

    // The trodden path.
    const double trodden = edge_coverage(-path_distance(x, z), std::max(footprint, 0.05));
    if (trodden > 0) {
        const double gravel = fractal_noise(ground * 3.0, 3, 110, footprint * 3.0);
        colour = mix(colour, rgb(0xB49C74) * (0.9 + 0.15 * gravel), trodden * 0.95);
    }

    // Light: gentle relief of the ground, shadows of clouds and of trees.
    auto relief = [&](double px, double pz) {
        return 9 * fractal_noise(Vec3{px, pz, 2.0} * 0.012, 3, 120, footprint * 0.012);
    };
    const double h = 2.0;
    const double rise = (relief(x + h * std::cos(sun_longitude), z + h * std::sin(sun_longitude)) -
                         relief(x - h * std::cos(sun_longitude), z - h * std::sin(sun_longitude))) / (2 * h);
    const double relief_light = std::clamp(1 + 1.6 * rise, 0.8, 1.18);
    const double cloud = smoothstep(0.1, 0.5, fractal_noise(ground * 0.0035 + Vec3{0, 0, 0.4}, 3, 108, footprint * 0.0035));
    const double shade = relief_light * (1 - 0.22 * cloud) * (1 - 0.38 * tree_shadow(x, z));
    return colour * shade;
}

Colour Landscape::fields(double x, double z, double footprint) const
{
    // A patchwork of strips, each cut into fields of its own length, hedges between.
    static const std::array<Colour, 7> crops = {rgb(0xC9AE55), rgb(0x79993A), rgb(0x4D7030), rgb(0x8A6A45),
                                                rgb(0xD8CC4A), rgb(0xA8A06A), rgb(0x5E8A3A)};
    const double turn = degrees(23);
    const double u = x * std::cos(turn) - z * std::sin(turn);
    const double v = x * std::sin(turn) + z * std::cos(turn);
    const double strip_width = 64;
    const int strip = int(std::floor(u / strip_width));
    const double length = 50 + 90 * cell_hash(strip, 0, 111);
    const double shifted = v + 200 * cell_hash(strip, 1, 111);
    const int cell = int(std::floor(shifted / length));
    const double pick = cell_hash(strip, cell, 112);
    Colour crop = crops[std::size_t(pick * crops.size()) % crops.size()];

    const double across = u - strip * strip_width, along = shifted - cell * length;
    const double furrows = std::sin(along * 2 * pi / 2.2) * (1 - smoothstep(0.3, 0.9, footprint));
    crop = crop * (0.94 + 0.06 * furrows + 0.1 * fractal_noise(Vec3{x, z, 1.3} * 0.05, 3, 113, footprint * 0.05));

    const double border = std::min({across, strip_width - across, along, length - along});
    const double hedge_width = 1.6;
    const double hedge = edge_coverage(hedge_width - border, std::max(footprint, 0.2)) *
                         (cell_hash(strip, cell, 114) < 0.75 ? 1.0 : 0.0);
    Colour colour = mix(crop, rgb(0x2D4A22), hedge);

    // Where a pixel spans several fields, their mean colour.
    const Colour mean = rgb(0x7E8C48);
    return mix(colour, mean, smoothstep(6, 40, footprint));
}

// How much of the sun's light the trees keep from this ground point, 0 to 1: the shadows of
// the trunks and crowns, stretched away from the low sun.
double Landscape::tree_shadow(double x, double z) const
{
    const double reach = 1 / std::tan(sun_elevation);
    const double sx = std::cos(sun_longitude), sz = std::sin(sun_longitude);
    double shadow = 0;
    for (const Tree& t : trees_) {
        const double dx = x - std::cos(t.longitude) * t.distance, dz = z - std::sin(t.longitude) * t.distance;
        // Away from the sun along the shadow, and sideways from its axis.
        const double away = -(dx * sx + dz * sz), across = dx * sz - dz * sx;
        if (away < -t.crown_radius || away > (t.trunk + 2.2 * t.crown_height) * reach)
            continue;
        const double trunk = smoothstep(0.45, 0.2, std::fabs(across)) *
                             smoothstep(-0.3, 0.2, away) * smoothstep(t.trunk * reach + 2, t.trunk * reach, away);
        const double centre = (t.trunk + t.crown_height) * reach;
        const double r = std::hypot(across / t.crown_radius, (away - centre) / (t.crown_height * reach));
        shadow = std::max({shadow, trunk, smoothstep(1.05, 0.75, r)});
    }
    return shadow;
}

Colour Landscape::trees_over(Colour behind, Vec3 d, double pixel_angle) const
{
    const double flat = std::hypot(d.x, d.z);
    if (flat < 1e-9)
        return behind;
    const double ux = d.x / flat, uz = d.z / flat;
    const double slope = d.y / flat;  // rise of the line of sight per metre
    const double side_of_sun = ux * std::sin(sun_longitude) - uz * std::cos(sun_longitude);
    Colour colour = behind;
    for (const Tree& t : trees_) {
        const double tx = std::cos(t.longitude) * t.distance, tz = std::sin(t.longitude) * t.distance;
        const double along = ux * tx + uz * tz;
        if (along <= 1)
            continue;
        const double lateral = ux * tz - uz * tx;
        const double footprint = pixel_angle * along;
        if (std::fabs(lateral) > t.crown_radius * 1.4 + footprint)
            continue;
        const double height = eye_height + slope * along;  // of the line of sight above the ground
        const double centre = t.trunk + t.crown_height;
        const double ny = (height - centre) / t.crown_height, nx = lateral / t.crown_radius;
        const double leaves = fractal_noise(Vec3{lateral, height, t.distance} * 0.9, 3, 121, footprint * 0.9);
        const double crown_inside = (1 - std::hypot(nx, ny) + 0.12 * leaves) * t.crown_radius;
        const double trunk_inside = std::min({0.3 - std::fabs(lateral), height, centre - height});
        const double on_crown = edge_coverage(crown_inside, footprint);
        const double on_trunk = edge_coverage(trunk_inside, footprint) * (1 - on_crown);
        if (on_crown <= 0 && on_trunk <= 0)
            continue;
        const double lit = clamp01(0.45 + 0.4 * nx * side_of_sun + 0.35 * ny + 0.25 * leaves);
        const double thinning = 1 - std::exp(-along / 4200);
        const Colour crown = mix(mix(rgb(0x1A3014), rgb(0x5C7F2E), lit), ground_haze, thinning);
        const Colour trunk = mix(rgb(0x3A2C20), ground_haze, thinning);
        colour = mix(colour, trunk, on_trunk);
        colour = mix(colour, crown, on_crown);
    }
    return colour;
}

}  // namespace

Vec3 panorama_direction(double column, double row, int size)
{
    const double longitude = 2 * pi * column / size;
    const double latitude = pi / 2 - pi * row / size;
    return direction_at(longitude, latitude);
}

Canvas render_panorama(int size, int samples)
{
    const Landscape landscape;
    Canvas picture(size, size);
    const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
    auto render_rows = [&](unsigned first) {
        for (int row = int(first); row < size; row += int(workers)) {
            const double latitude = pi / 2 - pi * (row + 0.5) / size;
            // One pixel's extent: rows span pi/size; columns 2 pi/size, shrinking to the poles.
            const double pixel_angle = pi / size * std::max(1.0, 2 * std::cos(latitude));
            for (int column = 0; column < size; ++column) {
                Colour sum{};
                for (int j = 0; j < samples; ++j)
                    for (int i = 0; i < samples; ++i) {
                        const Vec3 d = panorama_direction(column + (i + 0.5) / samples,
                                                          row + (j + 0.5) / samples, size);
                        sum = sum + landscape.look(d, pixel_angle);
                    }
                picture.at(column, row) = sum * (1.0 / (samples * samples));
            }
        }
    };
    std::vector<std::jthread> threads;
    for (unsigned w = 0; w < workers; ++w)
        threads.emplace_back(render_rows, w);
    threads.clear();
    return picture;
}

}  // namespace tavolin::make_assets
