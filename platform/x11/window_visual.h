// The one visual every window of the layer is made with: the visual of the double-buffered
// true-colour RGBA GLX configuration at the screen's depth that comes closest to a 24-bit
// depth buffer and nothing more (no stencil, alpha, accumulation or multisampling where the
// server offers such a one; a slow configuration only when nothing else serves), so that the
// OpenGL pixel formats a window offers are not weighed down by buffers nobody asked for; the
// default visual when GLX offers no double-buffered configuration at all. Also the one reader
// of a GLX configuration's attributes.
#pragma once

#include "platform/x11/display.h"

#include <GL/glx.h>

namespace tavolin::x11 {

// One attribute of a GLX framebuffer configuration (0 when the server reports none).
int config_attribute(GLXFBConfig config, int attribute);

struct WindowVisual {
  Visual* visual;
  int depth;
  Colormap colormap;
};

// Chosen once per connection; the colormap lives as long as the connection.
const WindowVisual& window_visual();

}  // namespace tavolin::x11
