// What the shell's process tests see of the display, through a connection of their own:
// top-level windows by caption, geometry and map state, children, close requests, pixels,
// the hints for a window manager, the maps and reparentings that happen while something
// runs, and the screen's resource database.
#pragma once

#include "tests/support/x_client.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// Xlib's own types, named here so that its macros (None, True, Status) stay out of the
// tests, which include the toolkit and GoogleTest.
struct _XDisplay;

namespace shell_test {

using Window = unsigned long;  // an X window id

// What WM_NORMAL_HINTS tell a window manager of a window's size.
struct SizeHints {
  bool has_minimum = false;
  bool has_maximum = false;
  int min_width = 0, min_height = 0, max_width = 0, max_height = 0;
};

struct WindowInfo {
  int x = 0;  // relative to the parent
  int y = 0;
  int width = 0;
  int height = 0;
  bool viewable = false;
  bool exists = false;
};

class XInspector {
 public:
  XInspector();
  XInspector(const XInspector&) = delete;
  XInspector& operator=(const XInspector&) = delete;
  ~XInspector();

  Window root() const;

  // Children of the root window whose WM_NAME or _NET_WM_NAME is exactly `caption`.
  std::vector<Window> top_level_named(const std::string& caption);
  std::vector<Window> children(Window window);
  WindowInfo info(Window window);
  std::string name(Window window);

  // The window that holds the keyboard focus (0 for none), and the owner a dialog names in
  // WM_TRANSIENT_FOR (0 for none).
  Window focus();
  Window transient_for(Window window);

  SizeHints size_hints(Window window);
  // A client holds SubstructureRedirect on the root window.
  bool window_manager_running();
  // The server offers the extension ("GLX").
  bool has_extension(const std::string& name);
  // A property of 32-bit items (_MOTIF_WM_HINTS), empty when the window has none.
  std::vector<long> longs(Window window, const std::string& property);

  // A WM_PROTOCOLS / WM_DELETE_WINDOW client message, as a host's close request.
  void send_delete_window(Window window);
  // What the server shows of an area of a window (its children included).
  test_support::Pixels pixels(Window window, int x, int y, int width, int height);
  void destroy(Window window);
  // A window of this connection, unmapped, with WM_NAME `name`.
  Window create_window(Window parent, const std::string& name);


  // Sets Xft.dpi in the screen's resource database (RESOURCE_MANAGER of the root window),
  // in place of what it held; restore_resources() puts that back.
  void set_xft_dpi(double dpi);
  void restore_resources();

  // Starts collecting the top-level windows that become mapped (SubstructureNotify on root).
  void watch_maps();
  // The top-level windows mapped since watch_maps().
  std::vector<Window> mapped_since_watch();

  // Starts collecting what becomes of `window` itself (StructureNotify): new parents, its end.
  void watch_window(Window window);
  // Since watch_window(window), in order: the parent it was moved into for each reparenting,
  // and 0 where it was destroyed.
  std::vector<Window> parents_since_watch(Window window);

 private:
  _XDisplay* display_ = nullptr;
  bool resources_saved_ = false;
  bool had_resources_ = false;
  std::string saved_resources_;
};

// Polls `condition` every 10 ms until it holds (true) or `timeout` passes (false).
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// The part of a resource id that names the client that made it (X servers hand each client
// a base with the low 21 bits free).
inline Window client_of(Window window) { return window & ~0x1FFFFFUL; }

}  // namespace shell_test
