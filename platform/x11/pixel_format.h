// The rule that picks a pixel format for a PIXELFORMATDESCRIPTOR request among the formats a
// window offers (described as descriptors, numbered from 1). Internal to platform/x11; pure,
// so it is tested on made-up format lists.
//
// A format is a candidate when it meets the request: the same pixel type, every capability
// flag asked for (draw to window or bitmap, GDI, OpenGL, double buffering and stereo unless
// their DONTCARE flags are set), and at least the colour, alpha, depth (unless
// PFD_DEPTH_DONTCARE), stencil, accumulation and auxiliary-buffer counts asked for. No
// candidate gives 0. Among candidates the closest wins: first double buffering and stereo as
// asked, then the least surplus of colour, depth, alpha, stencil, accumulation and auxiliary
// bits, in that order; the lower number breaks a tie.
#pragma once

#include "platform/x11/api_types.h"

#include <span>

namespace tavolin::x11 {

int choose_pixel_format(std::span<const PIXELFORMATDESCRIPTOR> formats,
                        const PIXELFORMATDESCRIPTOR& request);

}  // namespace tavolin::x11
