// The screen's dots per inch as GetDeviceCaps reports them: the Xft.dpi resource of the root
// window, rounded, else 96; and the screen size. Usage: dpi_test expected [Xft.dpi value]; the
// value is put into the server's resources before the layer opens its connection.
#include "platform/win32.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool set_resources(const std::string& dpi) {
  Display* own = XOpenDisplay(nullptr);
  if (own == nullptr) return false;
  const std::string resources = "Xft.antialias:\t1\nXft.dpi:\t" + dpi + "\n";
  XChangeProperty(own, DefaultRootWindow(own), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(resources.c_str()), static_cast<int>(resources.size()));
  XCloseDisplay(own);
  return true;
}

int fail(const char* what, int got, int expected) {
  std::fprintf(stderr, "%s: got %d, expected %d\n", what, got, expected);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const int expected = std::atoi(argv[1]);
  if (argc >= 3 && !set_resources(argv[2])) return 2;

  const HDC screen = GetDC(nullptr);
  if (screen == nullptr) return fail("GetDC(NULL)", 0, 1);
  if (const int x = GetDeviceCaps(screen, LOGPIXELSX); x != expected) return fail("LOGPIXELSX", x, expected);
  if (const int y = GetDeviceCaps(screen, LOGPIXELSY); y != expected) return fail("LOGPIXELSY", y, expected);
  // the virtual server is 1024x768
  if (const int w = GetDeviceCaps(screen, HORZRES); w != 1024) return fail("HORZRES", w, 1024);
  if (const int h = GetDeviceCaps(screen, VERTRES); h != 768) return fail("VERTRES", h, 768);
  if (WindowFromDC(screen) != nullptr) return fail("WindowFromDC(screen)", 1, 0);
  return 0;
}
