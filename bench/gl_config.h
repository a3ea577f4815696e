// The framebuffer config of the current GLX context, printed as figures (<who>.config_id,
// _colour_bits, _alpha_bits, _depth_bits, _stencil_bits), so a redraw comparison can show
// that both programs draw into the same kind of buffers.
#pragma once

#include "bench/measure.h"

#include <GL/glx.h>

#include <string>

namespace bench {

inline void print_current_config(const std::string& who) {
  Display* const display = glXGetCurrentDisplay();
  const GLXContext context = glXGetCurrentContext();
  if (display == nullptr || context == nullptr) return;
  int id = 0;
  glXQueryContext(display, context, GLX_FBCONFIG_ID, &id);
  const int wanted[] = {GLX_FBCONFIG_ID, id, None};
  int count = 0;
  GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), wanted, &count);
  if (configs == nullptr) return;
  const auto get = [&](int attribute) {
    int value = 0;
    if (count > 0) glXGetFBConfigAttrib(display, configs[0], attribute, &value);
    return static_cast<double>(value);
  };
  print_figure(who + ".config_id", id);
  print_figure(who + ".config_colour_bits", get(GLX_BUFFER_SIZE));
  print_figure(who + ".config_alpha_bits", get(GLX_ALPHA_SIZE));
  print_figure(who + ".config_depth_bits", get(GLX_DEPTH_SIZE));
  print_figure(who + ".config_stencil_bits", get(GLX_STENCIL_SIZE));
  XFree(configs);
}

}  // namespace bench
