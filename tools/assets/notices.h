// The pictures with text: the two notice banners (610x80) that say which panorama shows,
// the help and information picture (650x286), and the 48x48 icon with its transparency.
#pragma once

#include "canvas.h"

#include <string_view>
#include <vector>

namespace tavolin::make_assets {

// `message` names the resolution shown; `badge` its size, as "2048 × 2048".
Canvas make_banner(const Canvas& panorama, std::string_view message, std::string_view badge);

Canvas make_help_picture(const Canvas& panorama);

struct IconPicture {
    Canvas colours;
    std::vector<bool> opaque;  // one flag per pixel, rows top to bottom
};

IconPicture make_icon(const Canvas& panorama);

}  // namespace tavolin::make_assets
