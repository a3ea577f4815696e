// The panorama: a procedurally rendered lakeside landscape as an equirectangular picture in a
// square, column = longitude (a full turn, from +x towards +z, as the viewer's sphere maps it),
// row = latitude (top row the zenith, bottom row the nadir, the horizon at the middle row).
// Every colour is a function of the 3D view direction, so the left and right edges meet and
// the poles carry no streaks.
#pragma once

#include "canvas.h"

namespace tavolin::make_assets {

// Renders the size x size panorama, averaging samples x samples directions per pixel.
Canvas render_panorama(int size, int samples);

// The view direction at a point of a size x size panorama (column and row in pixels, pixel
// centres at .5): unit vector, y up.
Vec3 panorama_direction(double column, double row, int size);

}  // namespace tavolin::make_assets
