// Another X client for the platform-core tests, on a connection of its own. It prints one line
// and then lives (answering nothing) until its standard input closes.
//   peer hidden-window CAPTION   an unmapped top-level window with that caption; prints its id
//   peer string-window BYTES     an unmapped top-level window whose only caption is WM_NAME of
//                                type STRING holding the bytes (Latin-1), as older clients
//                                write it; prints its id
//   peer framed-window CAPTION   a window with that caption inside a frame window, marked with
//                                WM_STATE as a window manager marks it; prints its id
//   peer child-window CAPTION    a child with that caption of a captionless top-level window
//   peer host-window W H         a mapped top-level window of W x H; prints its id
//   peer take-focus              a mapped window that takes the X input focus; prints its id
//   peer close ID                sends WM_DELETE_WINDOW to window ID; prints "done"
//   peer window-manager          a minimal window manager without frames: maps and configures
//                                on request, keeps _NET_WM_STATE from client messages, focuses
//                                on _NET_ACTIVE_WINDOW; prints "ready"
#include "tests/support/x_client.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

int ignore_errors(Display*, XErrorEvent*) { return 0; }

std::vector<Atom> read_states(Display* dpy, Window window, Atom property) {
  return test_support::property_items(dpy, window, property, XA_ATOM);
}

void change_state(Display* dpy, Window window, long action, Atom state) {
  if (state == None) return;
  const Atom property = XInternAtom(dpy, "_NET_WM_STATE", False);
  std::vector<Atom> states = read_states(dpy, window, property);
  const auto found = std::find(states.begin(), states.end(), state);
  const bool present = found != states.end();
  if ((action == 0 || action == 2) && present) states.erase(found);
  if ((action == 1 || action == 2) && !present) states.push_back(state);
  XChangeProperty(dpy, window, property, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(states.data()), static_cast<int>(states.size()));
}

void handle_as_window_manager(Display* dpy, XEvent& event) {
  switch (event.type) {
    case MapRequest:
      XMapWindow(dpy, event.xmaprequest.window);
      break;
    case ConfigureRequest: {
      XWindowChanges changes{};
      changes.x = event.xconfigurerequest.x;
      changes.y = event.xconfigurerequest.y;
      changes.width = event.xconfigurerequest.width;
      changes.height = event.xconfigurerequest.height;
      changes.border_width = event.xconfigurerequest.border_width;
      changes.sibling = event.xconfigurerequest.above;
      changes.stack_mode = event.xconfigurerequest.detail;
      XConfigureWindow(dpy, event.xconfigurerequest.window,
                       static_cast<unsigned>(event.xconfigurerequest.value_mask), &changes);
      break;
    }
    case ClientMessage:
      if (event.xclient.message_type == XInternAtom(dpy, "_NET_WM_STATE", False)) {
        change_state(dpy, event.xclient.window, event.xclient.data.l[0], static_cast<Atom>(event.xclient.data.l[1]));
        change_state(dpy, event.xclient.window, event.xclient.data.l[0], static_cast<Atom>(event.xclient.data.l[2]));
      } else if (event.xclient.message_type == XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False)) {
        XSetInputFocus(dpy, event.xclient.window, RevertToPointerRoot, CurrentTime);
      }
      break;
    default:
      break;
  }
  XSync(dpy, False);
}

void run_window_manager(Display* dpy) {
  XSetErrorHandler(ignore_errors);
  XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureRedirectMask | SubstructureNotifyMask);
  XSync(dpy, False);
  answer("ready");
  pollfd descriptors[2] = {{ConnectionNumber(dpy), POLLIN, 0}, {0, POLLIN, 0}};
  for (;;) {
    while (XPending(dpy) > 0) {
      XEvent event;
      XNextEvent(dpy, &event);
      handle_as_window_manager(dpy, event);
    }
    if (poll(descriptors, 2, -1) < 0) break;
    char buffer[64];
    if ((descriptors[1].revents & (POLLIN | POLLHUP)) != 0 && read(0, buffer, sizeof buffer) <= 0) break;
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
  } else if (command == "string-window" && argc == 3) {
    const Window window = make_window(dpy, 100, 100);
    XChangeProperty(dpy, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(argv[2]), static_cast<int>(std::strlen(argv[2])));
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
    test_support::send_close_request(dpy, std::strtoul(argv[2], nullptr, 10));
    answer("done");
  } else if (command == "window-manager") {
    run_window_manager(dpy);
    XCloseDisplay(dpy);
    return 0;
  } else {
    return 2;
  }
  wait_for_stdin_to_close();
  XCloseDisplay(dpy);
  return 0;
}
