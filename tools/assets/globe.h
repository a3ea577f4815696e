// The program's emblem: the panorama wrapped round a small shaded ball ("a tiny planet"),
// drawn anti-aliased onto a picture; the icon and the notices carry it.
#pragma once

#include "canvas.h"

namespace tavolin::make_assets {

// Draws the ball centred at (x, y) with the given radius in pixels, ringed by a thin dark rim.
void draw_globe(Canvas& target, const Canvas& panorama, double x, double y, double radius);

}  // namespace tavolin::make_assets
