// A test's own dealings with the X display, as another program has them: the close request a
// window manager or host sends, which window holds the keyboard focus, and a window's pixels
// as the server holds them. Plain ids and Xlib's display type only, so tests that include the
// layer's headers or GoogleTest need not include Xlib (whose macros collide with theirs).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct _XDisplay;

namespace test_support {

using XWindow = unsigned long;  // an X window id

// A WM_PROTOCOLS / WM_DELETE_WINDOW client message to `window`, as a window manager sends for
// the close button; synced, so it has reached the server on return.
void send_close_request(_XDisplay* display, XWindow window);
// The same through a connection opened for it (for tests without one of their own).
void send_close_request(XWindow window);

// The items of a window's 32-bit property (atoms, cardinals, windows, hint words), each kept to
// its 32 bits; empty when the window has no such property of that type (0: any type), or it
// is not made of 32-bit items. Synced first, so what this connection asked for has happened.
std::vector<unsigned long> property_items(_XDisplay* display, XWindow window, unsigned long property,
                                          unsigned long type = 0);

// The window that holds the keyboard focus; 0 when none does: no focus (None), or the focus
// following the pointer (PointerRoot), which names no window.
XWindow focused_window(_XDisplay* display);

// An area of a window as the server holds it (children included): top-down rows, red, green
// and blue a byte each.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
  bool empty() const { return rgb.empty(); }
  const std::uint8_t* at(int x, int y) const {
    return &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3];
  }
  // Row by row, as Windows' COLORREF holds a colour (0x00bbggrr).
  std::vector<std::uint32_t> colorrefs() const;
};

// Reads after a sync, so every request made on `display` has reached the server first; empty
// when the area cannot be read (no such window, or outside it).
Pixels read_pixels(_XDisplay* display, XWindow window, int x, int y, int width, int height);

}  // namespace test_support
