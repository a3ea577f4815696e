// The layer's one X connection: opened from $DISPLAY on first use, its atoms cached, and X
// errors either recorded by the innermost ErrorTrap that covers the failing request or, when
// none does, reported the Xlib way (message and exit). A connection that breaks (the server
// went away) ends the process at once with a message, after the files it left unfinished are
// taken away.
#include "platform/x11/display.h"
#include "platform/x11/paths.h"
#include "platform/x11/never_destroyed.h"

#include <X11/XKBlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>

namespace tavolin::x11 {
namespace {

struct Connection {
  Display* display = nullptr;
  std::unordered_map<std::string, Atom> atoms;
  ErrorTrap* innermost_trap = nullptr;
  XErrorHandler xlib_handler = nullptr;
};

Connection& connection() {
  static NeverDestroyed<Connection> state;
  return state.get();
}

void flush_at_exit() { flush_display(); }

// Ends the process without running exit handlers or static destructors, which would reach
// for the lost connection again or for state already gone.
[[noreturn]] void end_process_now(int status) {
  std::fflush(nullptr);
  ::_exit(status);
}

// Xlib's handler of a broken connection must not return; Xlib's own would call exit().
int connection_lost(Display* /*dpy*/) {
  std::fputs("tavolin: lost the connection to the X display\n", stderr);
  remove_unfinished_files();
  end_process_now(1);
}

Display* open_connection() {
  Display* const opened = XOpenDisplay(nullptr);
  if (opened == nullptr) {
    const char* const name = std::getenv("DISPLAY");
    std::fprintf(stderr, "tavolin: cannot open the X display \"%s\"\n", name != nullptr ? name : "");
    end_process_now(1);
  }
  // Held keys then repeat as presses only, as on Windows (no release between repeats).
  Bool detectable = False;
  XkbSetDetectableAutoRepeat(opened, True, &detectable);
  return opened;
}

}  // namespace

int trap_handler(Display* dpy, XErrorEvent* error);

// An error belongs to the innermost trap whose first request is not newer than the failing one;
// errors of requests made before any live trap are fatal, as Xlib's own handler makes them.
int trap_handler(Display* dpy, XErrorEvent* error) {
  for (ErrorTrap* trap = connection().innermost_trap; trap != nullptr; trap = trap->previous_) {
    if (error->serial >= trap->first_serial_) {
      if (trap->error_code_ == 0) trap->error_code_ = error->error_code;
      return 0;
    }
  }
  return connection().xlib_handler != nullptr ? connection().xlib_handler(dpy, error) : 0;
}

Display* display() {
  Connection& state = connection();
  if (state.display == nullptr) {
    state.display = open_connection();
    state.xlib_handler = XSetErrorHandler(trap_handler);
    XSetIOErrorHandler(connection_lost);
    std::atexit(flush_at_exit);
  }
  return state.display;
}

bool display_is_open() { return connection().display != nullptr; }

int default_screen() { return DefaultScreen(display()); }

Window root_window() { return RootWindow(display(), default_screen()); }

Atom atom(const char* name) {
  auto& atoms = connection().atoms;
  const auto found = atoms.find(name);
  if (found != atoms.end()) return found->second;
  const Atom interned = XInternAtom(display(), name, False);
  atoms.emplace(name, interned);
  return interned;
}

void flush_display() {
  if (connection().display != nullptr) XFlush(connection().display);
}

ErrorTrap::ErrorTrap() : previous_(connection().innermost_trap), first_serial_(NextRequest(display())) {
  connection().innermost_trap = this;
}

ErrorTrap::~ErrorTrap() {
  // Requests of this scope that the server has not answered yet could still fail: wait for them
  // while the trap is in place.
  Display* const dpy = display();
  if (LastKnownRequestProcessed(dpy) + 1 < NextRequest(dpy)) XSync(dpy, False);
  connection().innermost_trap = previous_;
}

bool ErrorTrap::failed() {
  XSync(display(), False);
  return error_code_ != 0;
}

}  // namespace tavolin::x11
