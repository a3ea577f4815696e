// Pixel formats and palettes: the GLX framebuffer configs usable with a window (renderable,
// window-capable, RGBA, of the window's own visual), numbered from 1 in the server's order
// and described as PIXELFORMATDESCRIPTORs; choosing, setting and describing them; palettes,
// which true-colour visuals never need, kept as small objects so the calls succeed.
#include "platform/x11/pixel_format.h"

#include "platform/x11/api_gdi32.h"
#include "platform/x11/dc.h"
#include "platform/x11/display.h"
#include "platform/x11/gdi_objects.h"
#include "platform/x11/window_visual.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <tuple>

namespace tavolin::x11 {
namespace {

struct XFreeDeleter {
  void operator()(void* p) const { XFree(p); }
};

BYTE as_byte(int value) { return static_cast<BYTE>(std::clamp(value, 0, 255)); }
BYTE shift_of(unsigned long mask) { return as_byte(lowest_bit(mask)); }

PIXELFORMATDESCRIPTOR describe(GLXFBConfig config, const Visual& visual) {
  const auto get = [config](int attribute) { return config_attribute(config, attribute); };
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof(PIXELFORMATDESCRIPTOR);
  pfd.nVersion = 1;
  const bool double_buffer = get(GLX_DOUBLEBUFFER) != 0;
  // GDI draws straight to the window, which only a single-buffered format shows as drawn.
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | (double_buffer ? PFD_DOUBLEBUFFER : PFD_SUPPORT_GDI);
  if (get(GLX_STEREO) != 0) pfd.dwFlags |= PFD_STEREO;
  if (get(GLX_X_VISUAL_TYPE) != GLX_TRUE_COLOR) pfd.dwFlags |= PFD_NEED_PALETTE;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = as_byte(get(GLX_BUFFER_SIZE));
  pfd.cRedBits = as_byte(get(GLX_RED_SIZE));
  pfd.cRedShift = shift_of(visual.red_mask);
  pfd.cGreenBits = as_byte(get(GLX_GREEN_SIZE));
  pfd.cGreenShift = shift_of(visual.green_mask);
  pfd.cBlueBits = as_byte(get(GLX_BLUE_SIZE));
  pfd.cBlueShift = shift_of(visual.blue_mask);
  pfd.cAlphaBits = as_byte(get(GLX_ALPHA_SIZE));
  if (pfd.cAlphaBits != 0) {
    // alpha sits above the highest colour channel of the pixel
    pfd.cAlphaShift = std::max({pfd.cRedShift + pfd.cRedBits, pfd.cGreenShift + pfd.cGreenBits,
                                pfd.cBlueShift + pfd.cBlueBits}) & 0xFF;
  }
  pfd.cAccumRedBits = as_byte(get(GLX_ACCUM_RED_SIZE));
  pfd.cAccumGreenBits = as_byte(get(GLX_ACCUM_GREEN_SIZE));
  pfd.cAccumBlueBits = as_byte(get(GLX_ACCUM_BLUE_SIZE));
  pfd.cAccumAlphaBits = as_byte(get(GLX_ACCUM_ALPHA_SIZE));
  pfd.cAccumBits = as_byte(pfd.cAccumRedBits + pfd.cAccumGreenBits + pfd.cAccumBlueBits + pfd.cAccumAlphaBits);
  pfd.cDepthBits = as_byte(get(GLX_DEPTH_SIZE));
  pfd.cStencilBits = as_byte(get(GLX_STENCIL_SIZE));
  pfd.cAuxBuffers = as_byte(get(GLX_AUX_BUFFERS));
  pfd.iLayerType = PFD_MAIN_PLANE;
  return pfd;
}

bool usable_with(GLXFBConfig config, VisualID visual) {
  return config_attribute(config, GLX_X_RENDERABLE) != 0 &&
         (config_attribute(config, GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT) != 0 &&
         (config_attribute(config, GLX_RENDER_TYPE) & GLX_RGBA_BIT) != 0 &&
         static_cast<VisualID>(config_attribute(config, GLX_VISUAL_ID)) == visual;
}

PixelFormatList list_formats(const DeviceContext& dc) {
  PixelFormatList list;
  int count = 0;
  const std::unique_ptr<GLXFBConfig, XFreeDeleter> all(glXGetFBConfigs(display(), default_screen(), &count));
  if (!all) return list;
  const VisualID visual = XVisualIDFromVisual(dc.visual);
  for (const GLXFBConfig config : std::span(all.get(), static_cast<std::size_t>(count))) {
    if (!usable_with(config, visual)) continue;
    list.configs.push_back(config);
    list.descriptors.push_back(describe(config, *dc.visual));
  }
  return list;
}

bool has(DWORD flags, DWORD flag) { return (flags & flag) != 0; }

// What a request cannot do without: its pixel type and every capability flag it asks for.
bool serves(const PIXELFORMATDESCRIPTOR& format, const PIXELFORMATDESCRIPTOR& request) {
  DWORD required = request.dwFlags & (PFD_DRAW_TO_WINDOW | PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL);
  if (!has(request.dwFlags, PFD_DOUBLEBUFFER_DONTCARE)) required |= request.dwFlags & PFD_DOUBLEBUFFER;
  if (!has(request.dwFlags, PFD_STEREO_DONTCARE)) required |= request.dwFlags & PFD_STEREO;
  return format.iPixelType == request.iPixelType && (format.dwFlags & required) == required;
}

// The buffer sizes in the order they weigh: colour, depth, alpha, stencil, accumulation,
// auxiliary buffers; depth counts for nothing under PFD_DEPTH_DONTCARE.
std::array<int, 6> sizes(const PIXELFORMATDESCRIPTOR& pfd, bool depth_counts) {
  return {pfd.cColorBits, depth_counts ? pfd.cDepthBits : 0, pfd.cAlphaBits, pfd.cStencilBits, pfd.cAccumBits,
          pfd.cAuxBuffers};
}

// Lower is closer; compared in order: double buffering and stereo other than asked, the
// sizes by which the format falls short of the request, then the sizes it has beyond it.
auto distance(const PIXELFORMATDESCRIPTOR& format, const PIXELFORMATDESCRIPTOR& request) {
  const auto mismatch = [&](DWORD flag, DWORD dont_care) {
    return !has(request.dwFlags, dont_care) && has(format.dwFlags, flag) != has(request.dwFlags, flag);
  };
  const bool depth_counts = !has(request.dwFlags, PFD_DEPTH_DONTCARE);
  const std::array<int, 6> have = sizes(format, depth_counts);
  const std::array<int, 6> want = sizes(request, depth_counts);
  std::array<int, 6> short_by{};
  std::array<int, 6> beyond{};
  for (std::size_t i = 0; i < have.size(); ++i) {
    short_by[i] = std::max(0, want[i] - have[i]);
    beyond[i] = std::max(0, have[i] - want[i]);
  }
  return std::make_tuple(mismatch(PFD_DOUBLEBUFFER, PFD_DOUBLEBUFFER_DONTCARE),
                         mismatch(PFD_STEREO, PFD_STEREO_DONTCARE), short_by, beyond);
}

HGDIOBJ selected_palette(const DeviceContext& dc) {
  return find_gdi<GdiPalette>(dc.palette) != nullptr ? dc.palette : stock_palette();
}

}  // namespace

int choose_pixel_format(std::span<const PIXELFORMATDESCRIPTOR> formats, const PIXELFORMATDESCRIPTOR& request) {
  int best = 0;
  for (std::size_t i = 0; i < formats.size(); ++i) {
    if (!serves(formats[i], request)) continue;
    if (best == 0 || distance(formats[i], request) < distance(formats[best - 1], request)) {
      best = static_cast<int>(i) + 1;
    }
  }
  return best;
}

const PixelFormatList& pixel_formats(DeviceContext& dc) {
  if (!dc.formats) dc.formats = list_formats(dc);
  return *dc.formats;
}

HGDIOBJ stock_palette() {
  static const HGDIOBJ palette = add_stock_object(GdiPalette{std::vector<PALETTEENTRY>(20, PALETTEENTRY{})});
  return palette;
}

}  // namespace tavolin::x11

using namespace tavolin::x11;

int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* pfd) {
  DeviceContext* dc = find_dc(hdc);
  if (dc == nullptr || pfd == nullptr) return 0;
  return choose_pixel_format(pixel_formats(*dc).descriptors, *pfd);
}

BOOL SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR* /*pfd*/) {
  DeviceContext* dc = find_dc(hdc);
  if (dc == nullptr) return FALSE;
  // A window's pixel format is set once; setting the same one again changes nothing.
  if (dc->pixel_format != 0) return dc->pixel_format == format ? TRUE : FALSE;
  const PixelFormatList& formats = pixel_formats(*dc);
  if (format < 1 || static_cast<std::size_t>(format) > formats.configs.size()) return FALSE;
  ErrorTrap trap;
  const GLXWindow glx_window = glXCreateWindow(display(), formats.configs[format - 1], dc->window, nullptr);
  if (trap.failed() || glx_window == None) return FALSE;
  dc->glx_window = GlxWindow(glx_window);
  dc->pixel_format = format;
  return TRUE;
}

int GetPixelFormat(HDC hdc) {
  const DeviceContext* dc = find_dc(hdc);
  return dc == nullptr ? 0 : dc->pixel_format;
}

int DescribePixelFormat(HDC hdc, int format, UINT bytes, PIXELFORMATDESCRIPTOR* pfd) {
  DeviceContext* dc = find_dc(hdc);
  if (dc == nullptr) return 0;
  const PixelFormatList& formats = pixel_formats(*dc);
  const int count = static_cast<int>(formats.descriptors.size());
  if (pfd == nullptr) return count;
  if (format < 1 || format > count) return 0;
  std::memcpy(pfd, &formats.descriptors[format - 1], std::min<std::size_t>(bytes, sizeof(PIXELFORMATDESCRIPTOR)));
  return count;
}

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (palette == nullptr || palette->palNumEntries == 0) return nullptr;
  const PALETTEENTRY* first = palette->palPalEntry;
  return add_gdi_object(GdiPalette{std::vector<PALETTEENTRY>(first, first + palette->palNumEntries)});
}

HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL /*forceBackground*/) {
  DeviceContext* dc = find_dc(hdc);
  if (dc == nullptr || find_gdi<GdiPalette>(palette) == nullptr) return nullptr;
  const HGDIOBJ previous = selected_palette(*dc);
  dc->palette = palette;
  return previous;
}

// A true-colour device maps every colour itself: no entry of a logical palette needs mapping.
UINT RealizePalette(HDC hdc) { return find_dc(hdc) == nullptr ? GDI_ERROR : 0; }
