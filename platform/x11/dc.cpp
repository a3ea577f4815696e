// Device contexts: the table of one context per window, GetDC/ReleaseDC/WindowFromDC, the
// device capabilities (screen size, dots per inch from the Xft.dpi resource) and the X
// resources a context owns. Needs display.h for the connection.
#include "platform/x11/dc.h"

#include "platform/x11/api_gdi32.h"
#include "platform/x11/display.h"
#include "platform/x11/never_destroyed.h"

#include <X11/Xresource.h>

#include <cmath>
#include <cstdlib>
#include <unordered_map>

namespace tavolin::x11 {
namespace {

// Opens the connection first, so that the connection outlives the table at exit.
struct DcTable {
  DcTable() { display(); }
  std::unordered_map<Window, std::unique_ptr<DeviceContext>> contexts;
};

std::unordered_map<Window, std::unique_ptr<DeviceContext>>& dc_table() {
  static NeverDestroyed<DcTable> table;
  return table.get().contexts;
}

int count_bits(unsigned long mask) { return __builtin_popcountl(mask); }
// __builtin_ctzl of 0 is undefined, so an empty mask counts as starting at bit 0; mask 0xFF0000
// starts at 16.
int lowest_bit(unsigned long mask) { return mask == 0 ? 0 : __builtin_ctzl(mask); }

// Scales an 8-bit value to the channel's width with rounding and moves it to the mask's place. For
// the 5-bit mask 0xF800, 255 gives 31 and 128 gives (128*31+127)/255 = 16, each shifted left 11. A
// visual with no bits for the channel gives 0.
unsigned long channel(BYTE value, unsigned long mask) {
  const int bits = count_bits(mask);
  if (bits == 0) return 0;
  const unsigned long top = (1UL << bits) - 1;
  return ((value * top + 127) / 255) << lowest_bit(mask);
}

std::unique_ptr<DeviceContext> make_dc(Window window, bool is_screen) {
  XWindowAttributes attributes{};
  {
    // The window may already be gone. The trap turns that into a null result instead of a fatal X
    // error, and it closes before the context is built.
    ErrorTrap trap;
    const Status ok = XGetWindowAttributes(display(), window, &attributes);
    if (trap.failed() || ok == 0) return nullptr;
  }
  auto dc = std::make_unique<DeviceContext>();
  dc->window = window;
  dc->is_screen = is_screen;
  dc->visual = attributes.visual;
  dc->depth = attributes.depth;
  dc->colormap = attributes.colormap != None ? attributes.colormap
                                             : DefaultColormap(display(), default_screen());
  return dc;
}

// Xft.dpi of the root window's resources, else 96.
int screen_dots_per_inch() {
  constexpr int fallback = 96;
  const char* resources = XResourceManagerString(display());
  if (resources == nullptr) return fallback;
  XrmInitialize();
  const XrmDatabase database = XrmGetStringDatabase(resources);
  if (database == nullptr) return fallback;
  int dpi = fallback;
  char* type = nullptr;
  XrmValue value{};
  if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) != 0 && value.addr != nullptr) {
    char* end = nullptr;
    const double parsed = std::strtod(value.addr, &end);
    // A value that does not start with a number, or that lies outside 1..10000, keeps 96; "144.4"
    // gives 144.
    if (end != value.addr && parsed >= 1.0 && parsed <= 10000.0) {
      dpi = static_cast<int>(std::nearbyint(parsed));
    }
  }
  XrmDestroyDatabase(database);
  return dpi;
}

}  // namespace

void GcDeleter::operator()(GC gc) const { XFreeGC(display(), gc); }
void XftDrawDeleter::operator()(XftDraw* draw) const { XftDrawDestroy(draw); }

DeviceContext::~DeviceContext() {
  ErrorTrap trap;
  xft_draw.reset();
  gc.reset();
  // Assigning an empty GlxWindow destroys the held GLX window now, inside this destructor's trap.
  glx_window = GlxWindow();
}

GlxWindow::~GlxWindow() {
  if (id_ != None) {
    ErrorTrap trap;  // the X window may already be gone
    glXDestroyWindow(display(), id_);
    // The sync in failed() makes an error from the destroy arrive while this trap still covers it;
    // the answer itself is not needed.
    trap.failed();
  }
}

GlxWindow& GlxWindow::operator=(GlxWindow&& other) noexcept {
  if (this != &other) {
    // old takes this object's former id and destroys it at the end of the block. This object takes
    // other's id, and other is left with None.
    GlxWindow old(std::exchange(id_, std::exchange(other.id_, None)));
  }
  return *this;
}

DeviceContext* find_dc(HDC hdc) {
  const auto found = dc_table().find(static_cast<Window>(reinterpret_cast<std::uintptr_t>(hdc)));
  return found == dc_table().end() ? nullptr : found->second.get();
}

void forget_window_dc(Window window) {
  auto& table = dc_table();
  const auto found = table.find(window);
  if (found == table.end()) return;
  // The GL side is released while the context still exists; erasing the entry then runs
  // ~DeviceContext.
  release_gl_for_dc(to_hdc(window));
  table.erase(found);
}

GC dc_gc(DeviceContext& dc) {
  // Made on first use with no values set; the drawing code sets the foreground it needs.
  if (!dc.gc) dc.gc.reset(XCreateGC(display(), dc.window, 0, nullptr));
  return dc.gc.get();
}

XftDraw* dc_xft_draw(DeviceContext& dc) {
  if (!dc.xft_draw) dc.xft_draw.reset(XftDrawCreate(display(), dc.window, dc.visual, dc.colormap));
  return dc.xft_draw.get();
}

unsigned long pixel_of(const DeviceContext& dc, COLORREF color) {
  const Visual* visual = dc.visual;
  return channel(GetRValue(color), visual->red_mask) | channel(GetGValue(color), visual->green_mask) |
         channel(GetBValue(color), visual->blue_mask);
}

}  // namespace tavolin::x11

using namespace tavolin::x11;

HDC GetDC(HWND hwnd) {
  const bool is_screen = hwnd == nullptr;
  const Window window = is_screen ? root_window() : to_xid(hwnd);
  auto& table = dc_table();
  // Later calls return the same HDC, whose value is the window id; GetDC(NULL) uses the root
  // window's entry.
  if (const auto found = table.find(window); found != table.end()) return to_hdc(window);
  auto dc = make_dc(window, is_screen);
  // Null when the window's attributes cannot be read, as for a window already destroyed.
  if (!dc) return nullptr;
  table.emplace(window, std::move(dc));
  return to_hdc(window);
}

// Nothing is freed, because the context lives until forget_window_dc. This only answers whether
// the handle names a context.
int ReleaseDC(HWND /*hwnd*/, HDC hdc) { return find_dc(hdc) != nullptr ? 1 : 0; }

HWND WindowFromDC(HDC hdc) {
  const DeviceContext* dc = find_dc(hdc);
  // The screen context stands for the root window, so it answers null.
  return dc == nullptr || dc->is_screen ? nullptr : to_hwnd(dc->window);
}

int GetDeviceCaps(HDC hdc, int index) {
  if (find_dc(hdc) == nullptr) return 0;
  switch (index) {
    case HORZRES: return DisplayWidth(display(), default_screen());
    case VERTRES: return DisplayHeight(display(), default_screen());
    case LOGPIXELSX:
    // Both directions read the same value, parsed again from the resources on each call.
    case LOGPIXELSY: return screen_dots_per_inch();
    default: return 0;
  }
}
