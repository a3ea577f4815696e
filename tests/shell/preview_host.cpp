// A stand-in for the screen-saver host of the process tests: another X client that makes
// one top-level window, prints its id and keeps it until told otherwise.
//   preview_host [--size WxH] [--name CAPTION] [--unmapped]
// Commands on stdin, one a line: "destroy" destroys the window (and answers "destroyed");
// end of input ends the program, and with it the window.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

struct Options {
  unsigned width = 152;
  unsigned height = 112;
  std::string name;
  bool mapped = true;
};

bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--size" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%ux%u", &options.width, &options.height) != 2) return false;
    } else if (arg == "--name" && i + 1 < argc) {
      options.name = argv[++i];
    } else if (arg == "--unmapped") {
      options.mapped = false;
    } else {
      return false;
    }
  }
  return true;
}

Window make_window(Display* display, const Options& options) {
  const int screen = DefaultScreen(display);
  const Window window =
      XCreateSimpleWindow(display, RootWindow(display, screen), 20, 20, options.width,
                          options.height, 0, BlackPixel(display, screen), 0x808080);
  if (!options.name.empty()) {
    XStoreName(display, window, options.name.c_str());
    const Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, window, net_wm_name, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(options.name.data()),
                    static_cast<int>(options.name.size()));
  }
  if (options.mapped) XMapWindow(display, window);
  XSync(display, False);
  return window;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    std::cerr << "usage: preview_host [--size WxH] [--name CAPTION] [--unmapped]\n";
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::cerr << "preview_host: no display\n";
    return 1;
  }
  const Window window = make_window(display, options);
  std::cout << window << std::endl;

  std::string line;
  while (std::getline(std::cin, line)) {
    if (line == "destroy") {
      XDestroyWindow(display, window);
      XSync(display, False);
      std::cout << "destroyed" << std::endl;
    }
  }
  XCloseDisplay(display);
  return 0;
}
