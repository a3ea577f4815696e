// The process tests' own view of the display (plain Xlib).
#include "tests/shell/x_query.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstring>
#include <stdexcept>
#include <thread>

namespace shell_test {
namespace {

// Installed by the constructor; returning 0 drops errors such as BadWindow instead of ending the
// process, so a query on a window that is already gone gives its method's empty or zero result.
int ignore_errors(Display*, XErrorEvent*) { return 0; }

// One request for up to 4096 32-bit units of any type; a missing property, a failed request or
// data of format 16 or 32 all give an empty string, and bytes past that length are not read.
std::string text_property(Display* display, Window window, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::string text;
  if (XGetWindowProperty(display, window, property, 0, 4096, False, AnyPropertyType, &type,
                         &format, &count, &after, &data) == Success &&
      data != nullptr) {
    if (format == 8) text.assign(reinterpret_cast<const char*>(data), count);
    XFree(data);
  }
  return text;
}

}  // namespace

XInspector::XInspector() : display_(XOpenDisplay(nullptr)) {
  if (display_ == nullptr) throw std::runtime_error("no X display");
  // XSetErrorHandler is per process, not per connection, so this handler also covers every other
  // Xlib connection the test process opens.
  XSetErrorHandler(ignore_errors);
}

XInspector::~XInspector() { XCloseDisplay(display_); }

Window XInspector::root() const { return DefaultRootWindow(display_); }

// WM_NAME is read only when _NET_WM_NAME is absent or empty; XInternAtom with False creates the
// atom if the server lacks it.
std::string XInspector::name(Window window) {
  const std::string net_name =
      text_property(display_, window, XInternAtom(display_, "_NET_WM_NAME", False));
  return net_name.empty() ? text_property(display_, window, XA_WM_NAME) : net_name;
}

std::vector<Window> XInspector::children(Window window) {
  Window root_return = 0;
  Window parent = 0;
  Window* list = nullptr;
  unsigned count = 0;
  std::vector<Window> result;
  if (XQueryTree(display_, window, &root_return, &parent, &list, &count) != 0) {
    result.assign(list, list + count);
    if (list != nullptr) XFree(list);
  }
  return result;
}

// Only direct children of the root are checked, so a client reparented into a window manager's
// frame is found only through the frame's own name. Either name matching is enough, unlike name(),
// which ignores WM_NAME when _NET_WM_NAME is set.
std::vector<Window> XInspector::top_level_named(const std::string& caption) {
  std::vector<Window> found;
  for (const Window window : children(root())) {
    const std::string net_name =
        text_property(display_, window, XInternAtom(display_, "_NET_WM_NAME", False));
    if (net_name == caption || text_property(display_, window, XA_WM_NAME) == caption)
      found.push_back(window);
  }
  return found;
}

WindowInfo XInspector::info(Window window) {
  XWindowAttributes attributes{};
  WindowInfo result;
  XSync(display_, False);
  // A zero status (no such window, error dropped by the handler) leaves exists false and every
  // field 0.
  if (XGetWindowAttributes(display_, window, &attributes) == 0) return result;
  result.exists = true;
  result.x = attributes.x;
  result.y = attributes.y;
  result.width = attributes.width;
  result.height = attributes.height;
  result.viewable = attributes.map_state == IsViewable;
  return result;
}

Window XInspector::focus() { return test_support::focused_window(display_); }

Window XInspector::transient_for(Window window) {
  Window owner = 0;
  return XGetTransientForHint(display_, window, &owner) != 0 ? owner : 0;
}

SizeHints XInspector::size_hints(Window window) {
  XSizeHints hints{};
  long supplied = 0;
  SizeHints result;
  if (XGetWMNormalHints(display_, window, &hints, &supplied) == 0) return result;
  result.has_minimum = (hints.flags & PMinSize) != 0;
  result.has_maximum = (hints.flags & PMaxSize) != 0;
  result.min_width = hints.min_width;
  result.min_height = hints.min_height;
  result.max_width = hints.max_width;
  result.max_height = hints.max_height;
  return result;
}

bool XInspector::window_manager_running() {
  XWindowAttributes attributes{};
  // all_event_masks is the union of every client's selection on the root, and the server lets only
  // one client select SubstructureRedirect there.
  return XGetWindowAttributes(display_, root(), &attributes) != 0 &&
         (attributes.all_event_masks & SubstructureRedirectMask) != 0;
}

bool XInspector::has_extension(const std::string& name) {
  int opcode = 0;
  int first_event = 0;
  int first_error = 0;
  return XQueryExtension(display_, name.c_str(), &opcode, &first_event, &first_error) != 0;
}

std::vector<long> XInspector::longs(Window window, const std::string& property) {
  // Items are masked to 32 bits and then become long, so on a 64-bit long they stay non-negative:
  // a property word stored as -1 reads 4294967295.
  const auto items = test_support::property_items(display_, window, XInternAtom(display_, property.c_str(), False));
  return {items.begin(), items.end()};
}

void XInspector::send_delete_window(Window window) { test_support::send_close_request(display_, window); }

test_support::Pixels XInspector::pixels(Window window, int x, int y, int width, int height) {
  return test_support::read_pixels(display_, window, x, y, width, height);
}

void XInspector::destroy(Window window) {
  XDestroyWindow(display_, window);
  XSync(display_, False);
}

Window XInspector::create_window(Window parent, const std::string& name) {
  // A 10x10 window at the parent's origin, with no border and pixel 0 for border and background;
  // its id carries this connection's base, as client_of shows.
  const Window window = XCreateSimpleWindow(display_, parent, 0, 0, 10, 10, 0, 0, 0);
  XStoreName(display_, window, name.c_str());
  XSync(display_, False);
  return window;
}

void XInspector::set_xft_dpi(double dpi) {
  // Only the first call since the last restore saves the property, so later calls keep the state
  // from before the first one.
  if (!resources_saved_) {
    saved_resources_ = text_property(display_, root(), XA_RESOURCE_MANAGER);
    had_resources_ = !saved_resources_.empty();
    resources_saved_ = true;
  }
  // std::to_string(96.0) gives 96.000000, and this text replaces the whole database, not only its
  // Xft.dpi line.
  const std::string resources = "Xft.dpi:\t" + std::to_string(dpi) + "\n";
  XChangeProperty(display_, root(), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(resources.data()),
                  static_cast<int>(resources.size()));
  XSync(display_, False);
}

void XInspector::restore_resources() {
  if (!resources_saved_) return;
  if (had_resources_) {
    XChangeProperty(display_, root(), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(saved_resources_.data()),
                    static_cast<int>(saved_resources_.size()));
  } else {
    XDeleteProperty(display_, root(), XA_RESOURCE_MANAGER);
  }
  XSync(display_, False);
  resources_saved_ = false;
}

void XInspector::watch_maps() {
  XSelectInput(display_, root(), SubstructureNotifyMask);
  // Discarding the queue drops events that arrived before the watch began, so only later maps are
  // collected.
  XSync(display_, True);
}

std::vector<Window> XInspector::mapped_since_watch() {
  XSync(display_, False);
  std::vector<Window> mapped;
  // Drains the whole queue and keeps only MapNotify, so other queued events go too, those
  // parents_since_watch looks for included; read reparentings first when both watches run.
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type == MapNotify) mapped.push_back(event.xmap.window);
  }
  return mapped;
}

void XInspector::watch_window(Window window) {
  XSelectInput(display_, window, StructureNotifyMask);
  XSync(display_, False);
}

std::vector<Window> XInspector::parents_since_watch(Window window) {
  XSync(display_, False);
  std::vector<Window> parents;
  XEvent event;
  while (XCheckWindowEvent(display_, window, StructureNotifyMask, &event)) {
    if (event.type == ReparentNotify) parents.push_back(event.xreparent.parent);
    if (event.type == DestroyNotify) parents.push_back(0);
  }
  return parents;
}

// A zero timeout still checks once, and the last check can fall just past the deadline: with 25
// ms, checks run near 0, 10, 20 and 30 ms before false comes back.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace shell_test
