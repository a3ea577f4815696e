// A test's own dealings with the X display (see x_client.h), on plain Xlib.
#include "tests/support/x_client.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <stdexcept>

namespace test_support {
namespace {

// Lets read_pixels destroy the image on every return once XGetImage gave one.
struct XImageDeleter {
  void operator()(XImage* image) const { XDestroyImage(image); }
};

// One channel of a pixel, scaled to 0..255 whatever the visual's depth of it.
std::uint8_t channel(unsigned long pixel, unsigned long mask) {
  // A 16-bit red mask 0xF800 gives shift 11 and a top value of 31, so red 31 becomes 255 and 16
  // becomes 131; an 8-bit mask such as 0xFF0000 keeps the value as it is.
  const int shift = __builtin_ctzl(mask);
  return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / (mask >> shift));
}

}  // namespace

// With propagate False and NoEventMask, X delivers the event to the client that created the
// window, whatever that client selected.
void send_close_request(Display* display, XWindow window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
}

void send_close_request(XWindow window) {
  // The deleter closes this connection after the call; the sync inside means the event has reached
  // the server before the connection goes.
  const std::unique_ptr<Display, decltype(&XCloseDisplay)> display(XOpenDisplay(nullptr), XCloseDisplay);
  if (!display) throw std::runtime_error("no X display to send a close request on");
  send_close_request(display.get(), window);
}

// Asks for up to 2^20 32-bit units in a single request.
std::vector<unsigned long> property_items(Display* display, XWindow window, unsigned long property,
                                          unsigned long type) {
  XSync(display, False);
  Atom actual = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> items;
  if (XGetWindowProperty(display, window, property, 0, 1 << 20, False, type == 0 ? AnyPropertyType : type, &actual,
                         &format, &count, &remaining, &data) == Success &&
      data != nullptr && format == 32) {
    // Format-32 data arrive as longs, sign-extended: keep the 32 bits.
    const auto* const longs = reinterpret_cast<const long*>(data);
    // A word 0xFFFFFFFF arrives as -1, casts to 0xFFFFFFFFFFFFFFFF and is masked back to
    // 4294967295.
    for (unsigned long i = 0; i < count; ++i) items.push_back(static_cast<unsigned long>(longs[i]) & 0xFFFFFFFFul);
  }
  // Freed whatever the format, since data was allocated whenever it is non-null.
  if (data != nullptr) XFree(data);
  return items;
}

XWindow focused_window(Display* display) {
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  // None is 0 already, so only PointerRoot needs mapping to 0.
  return focus == PointerRoot ? 0 : focus;
}

std::vector<std::uint32_t> Pixels::colorrefs() const {
  std::vector<std::uint32_t> colours;
  colours.reserve(rgb.size() / 3);
  // Red goes to the low byte: red 0x12, green 0x34 and blue 0x56 make 0x00563412; a trailing part
  // of fewer than three bytes is left out.
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
    colours.push_back(std::uint32_t{rgb[i]} | std::uint32_t{rgb[i + 1]} << 8 | std::uint32_t{rgb[i + 2]} << 16);
  return colours;
}

Pixels read_pixels(Display* display, XWindow window, int x, int y, int width, int height) {
  XSync(display, False);
  const std::unique_ptr<XImage, XImageDeleter> image(XGetImage(display, window, x, y, static_cast<unsigned>(width),
                                                               static_cast<unsigned>(height), AllPlanes, ZPixmap));
  Pixels pixels;
  if (!image) return pixels;
  pixels.width = width;
  pixels.height = height;
  pixels.rgb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      // XGetPixel gives the value in the image's layout; channel decodes it with the image's
      // masks, which fit visuals that keep each colour in its own bit field.
      const unsigned long pixel = XGetPixel(image.get(), column, row);
      pixels.rgb.push_back(channel(pixel, image->red_mask));
      pixels.rgb.push_back(channel(pixel, image->green_mask));
      pixels.rgb.push_back(channel(pixel, image->blue_mask));
    }
  }
  return pixels;
}

}  // namespace test_support
