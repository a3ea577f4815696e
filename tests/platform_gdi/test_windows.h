// Windows for the GDI and WGL tests, made straight on the layer's X connection so these tests
// need nothing of the window concerns: a mapped top-level window with a mapped child, and
// reading a window's pixels back.
#pragma once

#include "platform/win32.h"
#include "platform/x11/dc.h"
#include "platform/x11/display.h"
#include "tests/support/x_client.h"

#include <X11/Xutil.h>

#include <vector>

namespace gdi_test {

using tavolin::x11::display;

inline Window make_window(Window parent, int x, int y, int width, int height) {
  XSetWindowAttributes attributes{};
  attributes.background_pixel = WhitePixel(display(), tavolin::x11::default_screen());
  attributes.event_mask = ExposureMask | StructureNotifyMask;
  const Window window = XCreateWindow(display(), parent, x, y, static_cast<unsigned>(width),
                                      static_cast<unsigned>(height), 0, CopyFromParent, InputOutput,
                                      CopyFromParent, CWBackPixel | CWEventMask, &attributes);
  XMapWindow(display(), window);
  XSync(display(), False);
  return window;
}

// A top-level window of 200x150 at (10, 10) with a child of 120x90 at (20, 30), both mapped.
class WindowPair {
 public:
  WindowPair()
      : top_(make_window(tavolin::x11::root_window(), 10, 10, 200, 150)), child_(make_window(top_, 20, 30, 120, 90)) {}
  ~WindowPair() {
    tavolin::x11::forget_window_dc(child_);
    tavolin::x11::forget_window_dc(top_);
    XDestroyWindow(display(), top_);
    XSync(display(), False);
  }
  WindowPair(const WindowPair&) = delete;
  WindowPair& operator=(const WindowPair&) = delete;
  HWND top() const { return tavolin::x11::to_hwnd(top_); }
  HWND child() const { return tavolin::x11::to_hwnd(child_); }

 private:
  Window top_;
  Window child_;
};

// The colours of an area of a window as the server holds them, row by row.
inline std::vector<COLORREF> read_area(HWND hwnd, int x, int y, int width, int height) {
  return test_support::read_pixels(display(), tavolin::x11::to_xid(hwnd), x, y, width, height).colorrefs();
}

// The colour of one pixel of a window.
inline COLORREF read_pixel(HWND hwnd, int x, int y) {
  const std::vector<COLORREF> one = read_area(hwnd, x, y, 1, 1);
  return one.empty() ? 0xFFFFFFFF : one.front();
}

}  // namespace gdi_test
