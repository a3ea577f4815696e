// OpenGL rendering contexts: wglCreateContext makes a GLX context (compatibility profile,
// direct rendering when the server allows it) on the config of a device context's pixel
// format; the layer's table owns every context until wglDeleteContext. Also the current
// context and device context of the one thread, and SwapBuffers.
#include "platform/x11/api_gdi32.h"
#include "platform/x11/dc.h"
#include "platform/x11/display.h"
#include "platform/x11/never_destroyed.h"

#include <unordered_map>

namespace tavolin::x11 {
namespace {

class GlContext {
 public:
  GlContext(GLXContext context, GLXFBConfig config) : context_(context), config_(config) {}
  ~GlContext() { glXDestroyContext(display(), context_); }
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;
  GLXContext get() const { return context_; }
  GLXFBConfig config() const { return config_; }

 private:
  GLXContext context_;
  GLXFBConfig config_;
};

struct WglState {
  WglState() { display(); }  // opens the connection first, so that it outlives the contexts
  std::unordered_map<std::uintptr_t, std::unique_ptr<GlContext>> contexts;
  std::uintptr_t next_handle = 1;
  HGLRC current_context = nullptr;
  HDC current_dc = nullptr;
};

WglState& state() {
  static NeverDestroyed<WglState> instance;
  return instance.get();
}

GlContext* find_context(HGLRC handle) {
  const auto found = state().contexts.find(reinterpret_cast<std::uintptr_t>(handle));
  return found == state().contexts.end() ? nullptr : found->second.get();
}

GLXFBConfig dc_config(DeviceContext& dc) { return pixel_formats(dc).configs[dc.pixel_format - 1]; }

void release_current() {
  ErrorTrap trap;  // the window drawn on may be gone already
  glXMakeContextCurrent(display(), None, None, nullptr);
  state().current_context = nullptr;
  state().current_dc = nullptr;
}

GLXContext create_glx_context(GLXFBConfig config) {
  if (const GLXContext direct = glXCreateNewContext(display(), config, GLX_RGBA_TYPE, nullptr, True)) {
    return direct;
  }
  return glXCreateNewContext(display(), config, GLX_RGBA_TYPE, nullptr, False);
}

}  // namespace

void release_gl_for_dc(HDC hdc) {
  if (state().current_dc == hdc) release_current();
}

}  // namespace tavolin::x11

using namespace tavolin::x11;

HGLRC wglCreateContext(HDC hdc) {
  DeviceContext* dc = find_dc(hdc);
  if (dc == nullptr || dc->pixel_format == 0) return nullptr;
  const GLXFBConfig config = dc_config(*dc);
  ErrorTrap trap;
  const GLXContext context = create_glx_context(config);
  if (trap.failed() || context == nullptr) {
    if (context != nullptr) glXDestroyContext(display(), context);
    return nullptr;
  }
  const std::uintptr_t handle = state().next_handle++;
  state().contexts.emplace(handle, std::make_unique<GlContext>(context, config));
  return reinterpret_cast<HGLRC>(handle);
}

BOOL wglMakeCurrent(HDC hdc, HGLRC context) {
  if (context == nullptr) {
    release_current();
    return TRUE;
  }
  const GlContext* gl = find_context(context);
  DeviceContext* dc = find_dc(hdc);
  // the context draws only on windows of the pixel format it was made for
  if (gl == nullptr || dc == nullptr || dc->pixel_format == 0 || dc_config(*dc) != gl->config()) return FALSE;
  ErrorTrap trap;
  const Bool made = glXMakeContextCurrent(display(), dc->glx_window.id(), dc->glx_window.id(), gl->get());
  if (trap.failed() || made == False) return FALSE;
  state().current_context = context;
  state().current_dc = hdc;
  return TRUE;
}

BOOL wglDeleteContext(HGLRC context) {
  if (find_context(context) == nullptr) return FALSE;
  if (state().current_context == context) release_current();
  state().contexts.erase(reinterpret_cast<std::uintptr_t>(context));
  return TRUE;
}

HGLRC wglGetCurrentContext() { return state().current_context; }

HDC wglGetCurrentDC() { return state().current_dc; }

BOOL SwapBuffers(HDC hdc) {
  const DeviceContext* dc = find_dc(hdc);
  if (dc == nullptr || dc->glx_window.id() == None) return FALSE;
  glXSwapBuffers(display(), dc->glx_window.id());
  return TRUE;
}
