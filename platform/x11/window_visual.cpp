// Picks the visual of the layer's windows among the GLX configurations of the screen.
#include "platform/x11/window_visual.h"

#include "platform/x11/display.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <tuple>

namespace tavolin::x11 {
namespace {

// A configuration qualifies only when it renders to X windows in RGBA, is true-colour and
// double-buffered, has a visual, and has a colour buffer exactly as deep as the screen. On a
// 24-bit screen, a configuration with 8 alpha bits has a 32-bit buffer and is rejected.
bool fits(GLXFBConfig config, int default_depth) {
  const auto get = [config](int attribute) { return config_attribute(config, attribute); };
  return get(GLX_X_RENDERABLE) && (get(GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT) && (get(GLX_RENDER_TYPE) & GLX_RGBA_BIT) &&
         get(GLX_X_VISUAL_TYPE) == GLX_TRUE_COLOR && get(GLX_DOUBLEBUFFER) && get(GLX_VISUAL_ID) != 0 &&
         get(GLX_BUFFER_SIZE) == default_depth;
}

// Lower is closer, compared in order: a slow configuration, depth bits short of 24, extra
// depth bits, then stencil, alpha, accumulation and samples.
auto distance(GLXFBConfig config) {
  // The tuple compares element by element, so an earlier field decides before any later one. Take
  // depth 24 with stencil 8, giving (false, 0, 0, 8, …), against depth 16 with stencil 0, giving
  // (false, 8, 0, 0, …). The first wins on the second element, and its stencil is never weighed.
  const auto get = [config](int attribute) { return config_attribute(config, attribute); };
  constexpr int kDepthBits = 24;
  const int depth = get(GLX_DEPTH_SIZE);
  return std::make_tuple(get(GLX_CONFIG_CAVEAT) != GLX_NONE, std::max(0, kDepthBits - depth),
                         std::max(0, depth - kDepthBits), get(GLX_STENCIL_SIZE), get(GLX_ALPHA_SIZE),
                         get(GLX_ACCUM_RED_SIZE) + get(GLX_ACCUM_ALPHA_SIZE), get(GLX_SAMPLES));
}

// Empty when the server has no GLX, returns no configuration list, or has no configuration that
// fits. The comparison is strict, so among equally close configurations the first in the server's
// list is kept.
std::optional<VisualID> closest_gl_visual() {
  int glx_error_base = 0;
  int glx_event_base = 0;
  if (!glXQueryExtension(display(), &glx_error_base, &glx_event_base)) return std::nullopt;
  int count = 0;
  // XFree as the deleter releases the list on every return below.
  const std::unique_ptr<GLXFBConfig[], int (*)(void*)> configs(
      glXGetFBConfigs(display(), default_screen(), &count), XFree);
  if (!configs) return std::nullopt;
  const int default_depth = DefaultDepth(display(), default_screen());
  std::optional<GLXFBConfig> best;
  for (int i = 0; i < count; ++i) {
    if (!fits(configs[i], default_depth)) continue;
    if (!best || distance(configs[i]) < distance(*best)) best = configs[i];
  }
  if (!best) return std::nullopt;
  return static_cast<VisualID>(config_attribute(*best, GLX_VISUAL_ID));
}

WindowVisual choose() {
  Display* const dpy = display();
  const int screen = default_screen();
  const WindowVisual fallback{DefaultVisual(dpy, screen), DefaultDepth(dpy, screen), DefaultColormap(dpy, screen)};
  const std::optional<VisualID> id = closest_gl_visual();
  // When the closest visual is already the screen's default, the default colormap serves and no
  // colormap is made.
  if (!id || *id == XVisualIDFromVisual(fallback.visual)) return fallback;

  XVisualInfo wanted{};
  wanted.visualid = *id;
  wanted.screen = screen;
  int matches = 0;
  const std::unique_ptr<XVisualInfo, int (*)(void*)> info(
      XGetVisualInfo(dpy, VisualIDMask | VisualScreenMask, &wanted, &matches), XFree);
  if (!info || matches < 1) return fallback;
  // An unallocated colormap for the chosen visual, which is needed because a window whose visual
  // differs from the default's cannot use the default colormap.
  const Colormap colormap = XCreateColormap(dpy, root_window(), info->visual, AllocNone);
  return WindowVisual{info->visual, info->depth, colormap};
}

}  // namespace

int config_attribute(GLXFBConfig config, int attribute) {
  int value = 0;
  // The query's status is not read, so value keeps 0 when the attribute cannot be had.
  glXGetFBConfigAttrib(display(), config, attribute, &value);
  return value;
}

const WindowVisual& window_visual() {
  // The first call runs choose, and every later call returns that same object.
  static const WindowVisual chosen = choose();
  return chosen;
}

}  // namespace tavolin::x11
