// Focus and activation. The X input focus is the one truth: the focus window is the window of
// ours that holds it, the active window its top-level window of ours. Showing a top-level
// window activates it; SetFocus moves the X focus only while the program already holds it, so
// it never takes the focus back from another program. WM_ACTIVATE, WM_KILLFOCUS and
// WM_SETFOCUS follow every change that the layer sees (its own calls, FocusIn and FocusOut).
#include "platform/x11/api_user32.h"
#include "platform/x11/focus.h"
#include "platform/x11/input.h"
#include "platform/x11/window_manager.h"
#include "platform/x11/window_table.h"
#include "platform/x11/never_destroyed.h"

namespace tavolin::x11 {
namespace {

struct FocusState {
  Window active = 0;           // what our windows were last told
  Window focus = 0;
  Window activate_on_map = 0;  // shown, not yet viewable (a window manager maps it)
};

FocusState& state() {
  static NeverDestroyed<FocusState> focus_state;
  return focus_state.get();
}

Window x_input_focus() {
  Window focus = None;
  int revert_to = 0;
  XGetInputFocus(display(), &focus, &revert_to);
  return focus;
}

// The X input focus goes to one of our windows; false when X refuses (not viewable).
bool give_x_focus(Window xid) {
  ErrorTrap trap;
  XSetInputFocus(display(), xid, RevertToParent, CurrentTime);
  return !trap.failed();
}

// Anybody's window may take the focus when no window of another program holds it.
bool nobody_else_holds_focus() {
  const Window focus = x_input_focus();
  return focus == None || focus == PointerRoot || focus == root_window() || is_our_window(focus);
}

}  // namespace

Window focused_window() {
  const Window focus = x_input_focus();
  return is_our_window(focus) ? focus : 0;
}

Window known_focus_window() { return state().focus; }

void sync_focus() {
  FocusState& known = state();
  // Each message may move the focus again (a WM_ACTIVATE handler focusing a child): look again
  // after each one, a bounded number of times.
  for (int round = 0; round < 8; ++round) {
    const Window focus = focused_window();
    const Window active = top_level_of(focus);
    if (active != known.active) {
      const Window previous = known.active;
      known.active = active;
      if (previous != 0)
        send_to_procedure(previous, WM_ACTIVATE, MAKELPARAM(WA_INACTIVE, 0), static_cast<LPARAM>(active));
      if (active != 0)
        send_to_procedure(active, WM_ACTIVATE, MAKELPARAM(WA_ACTIVE, 0), static_cast<LPARAM>(previous));
      continue;
    }
    if (focus != known.focus) {
      const Window previous = known.focus;
      known.focus = focus;
      if (focus == 0) release_all_keys();
      if (previous != 0) send_to_procedure(previous, WM_KILLFOCUS, static_cast<WPARAM>(focus), 0);
      if (focus != 0) send_to_procedure(focus, WM_SETFOCUS, static_cast<WPARAM>(previous), 0);
      continue;
    }
    return;
  }
}

void activate_window(Window top_level) {
  const WindowRecord* const record = find_window(top_level);
  if (record == nullptr || record->parent != 0) return;
  XRaiseWindow(display(), top_level);
  if (window_manager_running()) request_active_window(top_level);
  if (!give_x_focus(top_level)) {
    state().activate_on_map = top_level;
    return;
  }
  state().activate_on_map = 0;
  sync_focus();
}

void window_mapped(Window xid) {
  if (xid == 0 || xid != state().activate_on_map) return;
  state().activate_on_map = 0;
  if (nobody_else_holds_focus() && give_x_focus(xid)) sync_focus();
}

void forget_focus_of(Window xid) {
  FocusState& known = state();
  if (known.active == xid) known.active = 0;
  if (known.focus == xid) known.focus = 0;
  if (known.activate_on_map == xid) known.activate_on_map = 0;
}

}  // namespace tavolin::x11

using namespace tavolin::x11;

HWND SetFocus(HWND hwnd) {
  const Window previous = focused_window();
  const Window target = to_xid(hwnd);
  if (hwnd == nullptr) return to_hwnd(previous);
  if (!is_our_window(target)) return nullptr;
  // Only while the program holds the focus: never taken back from another program.
  if (previous == 0 || previous == target) return to_hwnd(previous);
  if (!give_x_focus(target)) return nullptr;
  sync_focus();
  return to_hwnd(previous);
}

HWND GetFocus() { return to_hwnd(focused_window()); }

HWND GetActiveWindow() { return to_hwnd(top_level_of(focused_window())); }

HWND SetActiveWindow(HWND hwnd) {
  const Window previous = top_level_of(focused_window());
  const Window top = top_level_of(to_xid(hwnd));
  if (top == 0 || previous == 0) return to_hwnd(previous);
  if (top != previous) activate_window(top);
  return to_hwnd(previous);
}

HWND GetForegroundWindow() {
  const Window focus = x_input_focus();
  if (is_our_window(focus)) {
    const Window top = top_level_of(focus);
    return to_hwnd(top != 0 ? top : focus);
  }
  if (focus == None || focus == PointerRoot || focus == root_window()) return nullptr;
  return to_hwnd(focus);
}

BOOL SetForegroundWindow(HWND hwnd) {
  const Window top = top_level_of(to_xid(hwnd));
  if (top == 0 || !nobody_else_holds_focus()) return FALSE;
  activate_window(top);
  return TRUE;
}
