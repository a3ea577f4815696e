// Helpers of the form tests (see forms_test_support.h). Pixels are read on the layer's own X
// connection after a sync, so every request the toolkit made has reached the server.
#include "forms_test_support.h"

#include "platform/x11/display.h"
#include "tests/support/x_client.h"
#include "toolkit/program.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <thread>

namespace forms_test {
namespace {

Window xid(HWND hwnd) { return tavolin::x11::to_xid(hwnd); }

// Writes the low byte first, the little-endian order of ICO and bitmap headers.
void put_u16(std::vector<std::uint8_t>& out, unsigned value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// Writes the low half first, so put_u32(out, 22) appends 22, 0, 0, 0.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  put_u16(out, value & 0xFFFF);
  put_u16(out, value >> 16);
}

}  // namespace

// Keeps dispatching until the time is up, sleeping 2 ms between passes so the loop does not spin.
void pump_for(std::chrono::milliseconds time) {
  const auto end = std::chrono::steady_clock::now() + time;
  while (std::chrono::steady_clock::now() < end) {
    toolkit::DoEvents();
    std::this_thread::sleep_for(2ms);
  }
}

// done() is tested before each pass and once more after the last one, so a condition that already
// holds returns true at once without pumping.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    toolkit::DoEvents();
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

std::vector<COLORREF> read_area(HWND hwnd, int x, int y, int width, int height) {
  return test_support::read_pixels(tavolin::x11::display(), xid(hwnd), x, y, width, height).colorrefs();
}

// 0xFFFFFFFF marks a failed read; it differs from every RGB value, whose top byte is zero.
COLORREF read_pixel(HWND hwnd, int x, int y) {
  const std::vector<COLORREF> one = read_area(hwnd, x, y, 1, 1);
  return one.empty() ? 0xFFFFFFFF : one.front();
}

// The point converted is the client area's (0, 0), not the outer corner of the window.
POINT screen_origin(HWND hwnd) {
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  return origin;
}

// The sync makes windows the toolkit has only requested exist before the query. XQueryTree lists
// children from the bottom of the stack up, and a failed query leaves the result empty.
std::vector<HWND> x_children(HWND hwnd) {
  Display* const display = tavolin::x11::display();
  XSync(display, False);
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  std::vector<HWND> result;
  if (XQueryTree(display, xid(hwnd), &root, &parent, &children, &count) != 0) {
    for (unsigned i = 0; i < count; ++i) result.push_back(tavolin::x11::to_hwnd(children[i]));
  }
  if (children != nullptr) XFree(children);
  return result;
}

// xdotool is a separate client, so pending requests are flushed first. The raw status from
// std::system is 0 only for a normal exit with code 0.
bool xdotool(const std::string& arguments) {
  XSync(tavolin::x11::display(), False);
  return std::system(("xdotool " + arguments).c_str()) == 0;
}

// Rows of three bytes per pixel are padded to a multiple of four bytes, and the one-bit mask rows
// to whole 32-bit words. For width 5 the strides are 16 and 4 bytes, so a 5 × 5 image takes 40 +
// 20 × 5 = 140 bytes.
std::vector<std::uint8_t> make_icon(int width, int height, const std::function<COLORREF(int, int)>& colour) {
  const auto xor_stride = static_cast<std::uint32_t>((width * 3 + 3) / 4 * 4);
  const auto and_stride = static_cast<std::uint32_t>((width + 31) / 32 * 4);
  const std::uint32_t image_size = 40 + (xor_stride + and_stride) * static_cast<std::uint32_t>(height);
  std::vector<std::uint8_t> file;
  put_u16(file, 0);  // reserved
  put_u16(file, 1);  // icon
  put_u16(file, 1);  // one image
  file.push_back(static_cast<std::uint8_t>(width));
  file.push_back(static_cast<std::uint8_t>(height));
  file.push_back(0);  // no palette
  file.push_back(0);
  put_u16(file, 1);   // planes
  put_u16(file, 24);  // bits per pixel
  put_u32(file, image_size);
  // 22 is the 6-byte header plus the single 16-byte directory entry.
  put_u32(file, 22);  // the image follows the directory
  put_u32(file, 40);
  put_u32(file, static_cast<std::uint32_t>(width));
  put_u32(file, static_cast<std::uint32_t>(height * 2));  // colour plane and mask
  put_u16(file, 1);
  put_u16(file, 24);
  // Compression, image size, both resolutions and both colour counts, all zero.
  for (int i = 0; i < 6; ++i) put_u32(file, 0);
  // Rows are written bottom first, but colour is still asked with top-first coordinates. Each
  // pixel's bytes go blue, green, red.
  for (int row = height - 1; row >= 0; --row) {  // bottom row first
    std::uint32_t written = 0;
    for (int x = 0; x < width; ++x) {
      const COLORREF c = colour(x, row);
      file.push_back(GetBValue(c));
      file.push_back(GetGValue(c));
      file.push_back(GetRValue(c));
      written += 3;
    }
    for (; written < xor_stride; ++written) file.push_back(0);
  }
  file.insert(file.end(), and_stride * static_cast<std::uint32_t>(height), 0);  // all opaque
  return file;
}

struct ForeignClient::Impl {
  Display* display = nullptr;
};

// Opens a connection of its own, separate from the toolkit's, on the display that
// XOpenDisplay(nullptr) takes from DISPLAY; it throws when there is none.
ForeignClient::ForeignClient() : impl_(std::make_unique<Impl>()) {
  impl_->display = XOpenDisplay(nullptr);
  if (impl_->display == nullptr) throw std::runtime_error("no X display for the foreign client");
}

ForeignClient::~ForeignClient() { XCloseDisplay(impl_->display); }

// Mapping and then syncing means the server has processed the window and its map request before
// the caller goes on.
HWND ForeignClient::make_window(int x, int y, int width, int height) {
  Display* const display = impl_->display;
  XSetWindowAttributes attributes{};
  attributes.background_pixel = WhitePixel(display, DefaultScreen(display));
  const Window window =
      XCreateWindow(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                    static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent, CWBackPixel,
                    &attributes);
  XMapRaised(display, window);
  XSync(display, False);
  return tavolin::x11::to_hwnd(window);
}

void ForeignClient::send_close(HWND target) { test_support::send_close_request(impl_->display, xid(target)); }

// The sync makes the focus change reach the server before the caller goes on.
void ForeignClient::focus(HWND target) {
  XSetInputFocus(impl_->display, xid(target), RevertToParent, CurrentTime);
  XSync(impl_->display, False);
}

// Works on any window id, the toolkit's included, through this client's own connection.
void ForeignClient::destroy(HWND window) {
  XDestroyWindow(impl_->display, xid(window));
  XSync(impl_->display, False);
}

}  // namespace forms_test
