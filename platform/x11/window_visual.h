// The one visual every window of the layer is made with: the visual of the leanest
// double-buffered RGBA GLX configuration (depth buffer, no stencil, alpha or multisampling
// when the server offers one), so that the OpenGL pixel formats a window offers are not
// weighed down by buffers nobody asked for; the default visual when GLX offers nothing fit.
#pragma once

#include <X11/Xlib.h>

namespace tavolin::x11 {

struct WindowVisual {
  Visual* visual;
  int depth;
  Colormap colormap;
};

// Chosen once per connection; the colormap lives as long as the connection.
const WindowVisual& window_visual();

}  // namespace tavolin::x11
