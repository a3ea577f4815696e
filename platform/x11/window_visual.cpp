// Picks the visual of the layer's windows among the GLX configurations of the screen.
#include "platform/x11/window_visual.h"

#include "platform/x11/display.h"

#include <GL/glx.h>

#include <X11/Xutil.h>

#include <climits>
#include <memory>
#include <optional>

namespace tavolin::x11 {
namespace {

int attribute(GLXFBConfig config, int name) {
  int value = 0;
  glXGetFBConfigAttrib(display(), config, name, &value);
  return value;
}

bool fits(GLXFBConfig config, int default_depth) {
  return attribute(config, GLX_X_RENDERABLE) && (attribute(config, GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT) &&
         (attribute(config, GLX_RENDER_TYPE) & GLX_RGBA_BIT) &&
         attribute(config, GLX_X_VISUAL_TYPE) == GLX_TRUE_COLOR &&
         attribute(config, GLX_CONFIG_CAVEAT) == GLX_NONE && attribute(config, GLX_DOUBLEBUFFER) &&
         attribute(config, GLX_DEPTH_SIZE) >= 24 && attribute(config, GLX_VISUAL_ID) != 0 &&
         attribute(config, GLX_BUFFER_SIZE) == default_depth;
}

// Lower is leaner: extra depth bits, then stencil, alpha, accumulation and samples.
long surplus(GLXFBConfig config) {
  return (attribute(config, GLX_DEPTH_SIZE) - 24) * 1'000'000L + attribute(config, GLX_STENCIL_SIZE) * 10'000L +
         attribute(config, GLX_ALPHA_SIZE) * 1'000L +
         (attribute(config, GLX_ACCUM_RED_SIZE) + attribute(config, GLX_ACCUM_ALPHA_SIZE)) * 10L +
         attribute(config, GLX_SAMPLES);
}

std::optional<VisualID> leanest_gl_visual() {
  int glx_error_base = 0;
  int glx_event_base = 0;
  if (!glXQueryExtension(display(), &glx_error_base, &glx_event_base)) return std::nullopt;
  int count = 0;
  const std::unique_ptr<GLXFBConfig[], int (*)(void*)> configs(
      glXGetFBConfigs(display(), default_screen(), &count), XFree);
  if (!configs) return std::nullopt;
  const int default_depth = DefaultDepth(display(), default_screen());
  std::optional<VisualID> best;
  long best_surplus = LONG_MAX;
  for (int i = 0; i < count; ++i) {
    if (!fits(configs[i], default_depth)) continue;
    const long s = surplus(configs[i]);
    if (s < best_surplus) {
      best_surplus = s;
      best = static_cast<VisualID>(attribute(configs[i], GLX_VISUAL_ID));
    }
  }
  return best;
}

WindowVisual choose() {
  Display* const dpy = display();
  const int screen = default_screen();
  const WindowVisual fallback{DefaultVisual(dpy, screen), DefaultDepth(dpy, screen), DefaultColormap(dpy, screen)};
  const std::optional<VisualID> id = leanest_gl_visual();
  if (!id || *id == XVisualIDFromVisual(fallback.visual)) return fallback;

  XVisualInfo wanted{};
  wanted.visualid = *id;
  wanted.screen = screen;
  int matches = 0;
  const std::unique_ptr<XVisualInfo, int (*)(void*)> info(
      XGetVisualInfo(dpy, VisualIDMask | VisualScreenMask, &wanted, &matches), XFree);
  if (!info || matches < 1) return fallback;
  const Colormap colormap = XCreateColormap(dpy, root_window(), info->visual, AllocNone);
  return WindowVisual{info->visual, info->depth, colormap};
}

}  // namespace

const WindowVisual& window_visual() {
  static const WindowVisual chosen = choose();
  return chosen;
}

}  // namespace tavolin::x11
