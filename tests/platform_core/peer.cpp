// Another X client for the platform-core tests, on a connection of its own. It prints one line
// and then lives (answering nothing) until its standard input closes.
//   peer hidden-window CAPTION   an unmapped top-level window with that caption; prints its id
//   peer framed-window CAPTION   a window with that caption inside a frame window, marked with
//                                WM_STATE as a window manager marks it; prints its id
//   peer child-window CAPTION    a child with that caption of a captionless top-level window
//   peer host-window W H         a mapped top-level window of W x H; prints its id
//   peer take-focus              a mapped window that takes the X input focus; prints its id
//   peer close ID                sends WM_DELETE_WINDOW to window ID; prints "done"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

Window make_window(Display* dpy, int width, int height) {
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(dpy, DefaultScreen(dpy));
  attributes.event_mask = StructureNotifyMask | ExposureMask;
  return XCreateWindow(dpy, DefaultRootWindow(dpy), 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                       0, CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
}

void map_and_wait(Display* dpy, Window window) {
  XMapWindow(dpy, window);
  XEvent event;
  do XWindowEvent(dpy, window, StructureNotifyMask, &event);
  while (event.type != MapNotify);
}

void set_caption(Display* dpy, Window window, const char* caption) {
  const auto* const bytes = reinterpret_cast<const unsigned char*>(caption);
  const int length = static_cast<int>(std::strlen(caption));
  XChangeProperty(dpy, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace, bytes, length);
  XChangeProperty(dpy, window, XInternAtom(dpy, "_NET_WM_NAME", False), XInternAtom(dpy, "UTF8_STRING", False), 8,
                  PropModeReplace, bytes, length);
}

void answer(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

void wait_for_stdin_to_close() {
  char buffer[64];
  while (read(0, buffer, sizeof buffer) > 0) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  Display* const dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) return 1;
  const std::string command = argv[1];
  if (command == "hidden-window" && argc == 3) {
    const Window window = make_window(dpy, 100, 100);
    set_caption(dpy, window, argv[2]);
    XSync(dpy, False);
    answer(std::to_string(window));
  } else if ((command == "framed-window" || command == "child-window") && argc == 3) {
    const Window frame = make_window(dpy, 100, 100);
    XSetWindowAttributes attributes{};
    const Window window = XCreateWindow(dpy, frame, 0, 0, 50, 50, 0, CopyFromParent, InputOutput, CopyFromParent, 0,
                                        &attributes);
    set_caption(dpy, window, argv[2]);
    if (command == "framed-window") {
      const long state[2] = {NormalState, None};
      const Atom wm_state = XInternAtom(dpy, "WM_STATE", False);
      XChangeProperty(dpy, window, wm_state, wm_state, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(state), 2);
    }
    XSync(dpy, False);
    answer(std::to_string(window));
  } else if (command == "host-window" && argc == 4) {
    const Window window = make_window(dpy, std::atoi(argv[2]), std::atoi(argv[3]));
    map_and_wait(dpy, window);
    XSync(dpy, False);
    answer(std::to_string(window));
  } else if (command == "take-focus") {
    const Window window = make_window(dpy, 50, 50);
    map_and_wait(dpy, window);
    XSetInputFocus(dpy, window, RevertToParent, CurrentTime);
    XSync(dpy, False);
    answer(std::to_string(window));
  } else if (command == "close" && argc == 3) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = std::strtoul(argv[2], nullptr, 10);
    event.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, event.xclient.window, False, NoEventMask, &event);
    XSync(dpy, False);
    answer("done");
  } else {
    return 2;
  }
  wait_for_stdin_to_close();
  XCloseDisplay(dpy);
  return 0;
}
