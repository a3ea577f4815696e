// The rule that picks a pixel format for a PIXELFORMATDESCRIPTOR request among the formats a
// window offers (described as descriptors, numbered from 1). Internal to platform/x11; pure,
// so it is tested on made-up format lists.
//
// As on Windows, the closest format wins and buffer sizes are wishes, not minimums. A format
// is a candidate when it can serve the request at all: the same pixel type and every
// capability flag asked for (draw to window or bitmap, GDI, OpenGL, double buffering and
// stereo unless their DONTCARE flags are set). No candidate gives 0. Among candidates, in
// order: double buffering and stereo as asked; then the least shortfall of colour, depth
// (unless PFD_DEPTH_DONTCARE), alpha, stencil, accumulation and auxiliary buffers against the
// request, in that order (so 16 colour bits serve a request for 24 when no format has more);
// then the least surplus of the same, in the same order; the lower number breaks a tie.
#pragma once

#include "platform/x11/api_types.h"

#include <span>

namespace tavolin::x11 {

int choose_pixel_format(std::span<const PIXELFORMATDESCRIPTOR> formats,
                        const PIXELFORMATDESCRIPTOR& request);

}  // namespace tavolin::x11
