// Views into a finished panorama as the viewer shows it from inside its sphere, for looking
// the generated scene over (tavolin_make_assets --views): longitude grows to the right.
#pragma once

#include "canvas.h"

namespace tavolin::make_assets {

// A width x height perspective view looking towards `longitude` (radians, 0 = +x, a quarter
// turn = +z), tilted up by `pitch`, with a vertical field of view `field_of_view`.
Canvas perspective_view(const Canvas& panorama, double longitude, double pitch, double field_of_view,
                        int width, int height);

}  // namespace tavolin::make_assets
