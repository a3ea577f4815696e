// Device contexts: one per window (the own-DC behaviour of Windows), made by the first GetDC
// and kept until the window is destroyed. A context carries what GDI and WGL need of its
// window: visual, colormap, pixel format and GLX window, GC, Xft draw, selected objects and
// text colours. Internal to platform/x11; an HDC's value is its window's X id.
#pragma once

#include "platform/x11/api_types.h"

#include <GL/glx.h>
#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>

#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace tavolin::x11 {

struct GcDeleter {
  void operator()(GC gc) const;
};
struct XftDrawDeleter {
  void operator()(XftDraw* draw) const;
};
// A GLX window owned by one device context; destroyed before its X window goes.
class GlxWindow {
 public:
  GlxWindow() = default;
  explicit GlxWindow(GLXWindow id) : id_(id) {}
  ~GlxWindow();
  GlxWindow(GlxWindow&& other) noexcept : id_(std::exchange(other.id_, None)) {}
  GlxWindow& operator=(GlxWindow&& other) noexcept;
  GlxWindow(const GlxWindow&) = delete;
  GlxWindow& operator=(const GlxWindow&) = delete;
  GLXWindow id() const { return id_; }

 private:
  GLXWindow id_ = None;
};

// The GLX framebuffer configs usable with a window, in the order of their pixel-format numbers.
struct PixelFormatList {
  std::vector<GLXFBConfig> configs;
  std::vector<PIXELFORMATDESCRIPTOR> descriptors;
};

struct DeviceContext {
  DeviceContext() = default;
  // Frees the X resources while errors are trapped: the window may be gone already.
  ~DeviceContext();
  DeviceContext(const DeviceContext&) = delete;
  DeviceContext& operator=(const DeviceContext&) = delete;

  Window window = None;
  bool is_screen = false;  // the DC of GetDC(NULL): the root window, no WindowFromDC
  Visual* visual = nullptr;
  int depth = 0;
  Colormap colormap = None;

  // pixel format and OpenGL (pixel_format.cpp, wgl.cpp)
  std::optional<PixelFormatList> formats;  // filled on first use
  int pixel_format = 0;                    // 0 until SetPixelFormat
  GlxWindow glx_window;

  // GDI state (draw.cpp, text.cpp); objects are held by handle, so a deleted object reads
  // as "none selected" instead of dangling
  HGDIOBJ brush = nullptr;
  HGDIOBJ font = nullptr;
  HGDIOBJ palette = nullptr;
  COLORREF text_color = 0x000000;
  COLORREF background_color = 0xFFFFFF;
  int background_mode = OPAQUE;
  std::unique_ptr<std::remove_pointer_t<GC>, GcDeleter> gc;
  std::unique_ptr<XftDraw, XftDrawDeleter> xft_draw;
};

inline HDC to_hdc(Window window) { return reinterpret_cast<HDC>(static_cast<std::uintptr_t>(window)); }

// The device context behind an HDC, or nullptr for a handle that names none.
DeviceContext* find_dc(HDC hdc);

// Frees the device context of a window that is being destroyed (its GLX window first, and the
// current OpenGL context is released if it draws there). Call before XDestroyWindow; a window
// without a device context is ignored.
void forget_window_dc(Window window);

// GDI resources of a context, made on first use.
GC dc_gc(DeviceContext& dc);
XftDraw* dc_xft_draw(DeviceContext& dc);

// The pixel value of a colour in the context's visual (true-colour and direct-colour visuals).
unsigned long pixel_of(const DeviceContext& dc, COLORREF color);

// Where a colour channel of a visual starts in its pixels: the lowest bit of its mask.
inline int lowest_bit(unsigned long mask) { return mask == 0 ? 0 : __builtin_ctzl(mask); }

// Shapes for the layer's own dialogs (draw.cpp): a filled ellipse inside a box, a filled polygon.
void fill_ellipse(DeviceContext& dc, const RECT& box, COLORREF color);
void fill_polygon(DeviceContext& dc, std::span<const POINT> corners, COLORREF color);

// The pixel formats of the context's window (pixel_format.cpp).
const PixelFormatList& pixel_formats(DeviceContext& dc);

// Called by forget_window_dc before the context goes (wgl.cpp).
void release_gl_for_dc(HDC hdc);

}  // namespace tavolin::x11
