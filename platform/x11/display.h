// The layer's one X connection and what every concern of the layer shares: atoms, the
// trap that turns X errors into results, and the mapping between HWND and X window ids.
// Internal to platform/x11; nothing above platform/ includes it.
#pragma once

#include "platform/x11/api_types.h"

#include <X11/Xlib.h>

namespace tavolin::x11 {

// The connection, opened from $DISPLAY on first use; a missing display ends the process
// with a message on stderr.
Display* display();
int default_screen();
Window root_window();
Atom atom(const char* name);
void flush_display();  // called by ExitProcess so that last requests reach the server
bool display_is_open();  // whether display() has opened the connection; never opens it

// While an ErrorTrap lives, X errors are recorded instead of ending the process.
// failed() syncs with the server and answers whether any request since construction failed.
class ErrorTrap {
 public:
  ErrorTrap();
  ~ErrorTrap();
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;
  bool failed();
  int error_code() const { return error_code_; }

 private:
  int error_code_ = 0;
  ErrorTrap* previous_ = nullptr;
  unsigned long first_serial_ = 0;  // the first request this trap covers
  friend int trap_handler(Display*, XErrorEvent*);
};

inline Window to_xid(HWND hwnd) { return static_cast<Window>(reinterpret_cast<std::uintptr_t>(hwnd)); }
inline HWND to_hwnd(Window xid) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(xid)); }

}  // namespace tavolin::x11
