// The layer's records of its own windows and window classes, shared by the user32 concerns of
// platform/x11 (windows, message loop, focus, input, painting, icons). A window of ours is an X
// window this process created; every other X window is foreign and reached only through X.
#pragma once

#include "platform/x11/api_types.h"
#include "platform/x11/display.h"

#include <string>
#include <vector>

namespace tavolin::x11 {

struct WindowRecord {
  Window xid = 0;
  WNDPROC procedure = nullptr;
  LONG_PTR user_data = 0;
  DWORD style = 0;
  DWORD ex_style = 0;
  std::string class_name;
  std::string text;
  Window parent = 0;  // the X parent we gave it; 0 for the root window (a top-level window)
  Window owner = 0;   // owner of a top-level window, 0 if none
  HCURSOR cursor = nullptr;
  HICON big_icon = nullptr;
  HICON small_icon = nullptr;
  // Place in the parent's client area (screen for top-level windows) and client size, as the
  // window's procedure last heard of them; the size may be 0 although X needs at least 1.
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  RECT restored_place{};  // place and size before maximising
  unsigned long configure_serial = 0;  // ConfigureNotify older than our last request is stale
  unsigned net_wm_state = 0;           // EWMH states last applied (NetState bits)
  bool needs_paint = false;
  bool needs_erase = false;
  HBRUSH background = nullptr;  // of its class
  bool destroying = false;  // DestroyWindow is under way
};

WindowRecord* find_window(Window xid);
inline WindowRecord* find_window(HWND hwnd) { return find_window(to_xid(hwnd)); }
bool is_our_window(Window xid);

// Windows of ours whose recorded parent is `parent`, in id order.
std::vector<Window> child_windows(Window parent);
// Every window of ours, in id order.
std::vector<Window> all_windows();
// The top-level window of ours that holds `xid` (itself if top-level); 0 when `xid` is not ours
// or hangs below a foreign window.
Window top_level_of(Window xid);
// `xid` or one of its ancestors is `ancestor` (by our records).
bool is_within(Window xid, Window ancestor);

// Writes a window's caption (UTF-8) to X, for window managers, other programs and FindWindowA:
// WM_NAME in Latin-1 (STRING) when every character has a place there, else in UTF8_STRING, and
// _NET_WM_NAME in UTF-8. X errors go to the caller's trap (window_text.cpp).
void write_caption(Window xid, const std::string& text);

// Calls the window's procedure; 0 when the window is not ours (or no longer is).
LRESULT send_to_procedure(Window xid, UINT message, WPARAM wParam, LPARAM lParam);

// Records a new place and size and tells the procedure: WM_SIZE when the size changed, WM_MOVE
// when the place did.
void note_geometry(Window xid, int x, int y, int width, int height);

// What X reported of a window's place and size (ConfigureNotify); stale reports are ignored.
void configure_notified(const XConfigureEvent& event);

// Maximise (WS_MAXIMIZE: the whole screen) and back to the place before.
void maximize_window(Window xid);
void restore_window(Window xid);

// Fills the client area with the class background (DefWindowProcA's WM_ERASEBKGND, paint.cpp);
// nonzero when it painted.
LRESULT erase_window_background(HWND hwnd, HDC hdc);

// A window we did not create disappeared (its foreign parent was destroyed): WM_DESTROY to it
// and the windows of ours below it, then their records go.
void forget_destroyed_window(Window xid);

// X ids use 29 bits; anything else names no window and must not reach Xlib, which would cut it.
constexpr bool plausible_xid(std::uintptr_t value) { return value != 0 && value <= 0x1FFFFFFFu; }

}  // namespace tavolin::x11
