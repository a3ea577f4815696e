// Where windows are and whether they show: ShowWindow, MoveWindow, SetWindowPos, the client and
// window rectangles and coordinate conversions (also of other programs' windows), SetParent and
// GetParent, maximising, and the WM_SIZE / WM_MOVE that follow every change.
#include "platform/x11/api_user32.h"
#include "platform/x11/focus.h"
#include "platform/x11/window_manager.h"
#include "platform/x11/window_table.h"

#include <algorithm>

namespace tavolin::x11 {
namespace {

// The wParam of WM_SIZE: SIZE_MAXIMIZED while WS_MAXIMIZE is set, otherwise SIZE_RESTORED.
WPARAM size_kind(const WindowRecord& record) {
  return (record.style & WS_MAXIMIZE) != 0 ? SIZE_MAXIMIZED : SIZE_RESTORED;
}

// Asks X for a place and size (X needs at least 1 x 1; the record keeps what was asked).
void request_geometry(WindowRecord& record, int x, int y, int width, int height) {
  Display* const dpy = display();
  // Only top-level windows get size hints. They are sent before the move, so a window manager
  // allows a fixed-size window its new size.
  if (record.parent == 0) apply_size_hints(record, x, y, width, height);
  // NextRequest is the serial that XMoveResizeWindow below will carry. configure_notified drops
  // ConfigureNotify events with an older serial, so reports of earlier geometries cannot undo this
  // request.
  record.configure_serial = NextRequest(dpy);
  ErrorTrap trap;  // a foreign parent may be gone
  XMoveResizeWindow(dpy, record.xid, x, y, static_cast<unsigned>(std::max(1, width)),
                    static_cast<unsigned>(std::max(1, height)));
}

// Shared by MoveWindow, SetWindowPos, maximising and restoring. Negative sizes become 0. An
// unchanged geometry sends no X request and no WM_MOVE or WM_SIZE. Otherwise the record and the
// procedure are updated at once, without waiting for ConfigureNotify.
void place_window(Window xid, int x, int y, int width, int height) {
  WindowRecord* const record = find_window(xid);
  if (record == nullptr) return;
  width = std::max(0, width);
  height = std::max(0, height);
  if (x == record->x && y == record->y && width == record->width && height == record->height) return;
  request_geometry(*record, x, y, width, height);
  note_geometry(xid, x, y, width, height);
}

// Maps a hidden window (WM_SHOWWINDOW first); a top-level window shown anew is activated unless
// asked not to, one already showing only while the program holds the focus.
void show_window(Window xid, bool activate) {
  WindowRecord* record = find_window(xid);
  if (record == nullptr) return;
  const bool was_visible = (record->style & WS_VISIBLE) != 0;
  if (!was_visible) {
    // The procedure may destroy the window while it handles WM_SHOWWINDOW, so the record is looked
    // up again and the old pointer is not used.
    send_to_procedure(xid, WM_SHOWWINDOW, TRUE, 0);
    record = find_window(xid);
    if (record == nullptr) return;
    // This runs while WS_VISIBLE is still clear, so apply_net_wm_state writes the property that a
    // window manager reads when the window is mapped.
    if (record->parent == 0) apply_net_wm_state(*record);  // read by a window manager at the map
    record->style |= WS_VISIBLE;
    ErrorTrap trap;
    if (record->parent == 0)
      XMapRaised(display(), xid);
    else
      XMapWindow(display(), xid);
  }
  // Only top-level windows are activated. An already visible window is activated only while this
  // program holds the focus, so showing it again does not take the focus from another program.
  if (record->parent != 0 || !activate) return;
  if (!was_visible || program_holds_focus()) activate_window(xid);
}

void hide_window(Window xid) {
  WindowRecord* record = find_window(xid);
  if (record == nullptr || (record->style & WS_VISIBLE) == 0) return;
  // Looked up again because the procedure may have destroyed the window.
  send_to_procedure(xid, WM_SHOWWINDOW, FALSE, 0);
  record = find_window(xid);
  if (record == nullptr) return;
  record->style &= ~WS_VISIBLE;
  {
    ErrorTrap trap;
    // A top-level window is withdrawn rather than just unmapped, which also tells a window manager
    // that the window is gone.
    if (record->parent == 0)
      XWithdrawWindow(display(), xid, default_screen());
    else
      XUnmapWindow(display(), xid);
  }
  sync_focus();  // the focus may have left with the window
}

void restack(WindowRecord& record, HWND insert_after) {
  Display* const dpy = display();
  ErrorTrap trap;
  // HWND_TOPMOST and HWND_NOTOPMOST change WS_EX_TOPMOST, and for a top-level window the above
  // state follows it. Only HWND_TOPMOST also raises the window.
  if (insert_after == HWND_TOPMOST || insert_after == HWND_NOTOPMOST) {
    if (insert_after == HWND_TOPMOST)
      record.ex_style |= WS_EX_TOPMOST;
    else
      record.ex_style &= ~WS_EX_TOPMOST;
    if (record.parent == 0) apply_net_wm_state(record);
    if (insert_after == HWND_TOPMOST) XRaiseWindow(dpy, record.xid);
  } else if (insert_after == HWND_TOP) {
    XRaiseWindow(dpy, record.xid);
  } else if (insert_after == HWND_BOTTOM) {
    XLowerWindow(dpy, record.xid);
  } else {
    // Any other HWND is treated as a sibling, and the window goes directly below it.
    XWindowChanges changes{};
    changes.sibling = to_xid(insert_after);
    changes.stack_mode = Below;
    XConfigureWindow(dpy, record.xid, CWSibling | CWStackMode, &changes);
  }
}

// Converts a point through the X server. It fails on implausible ids, on windows on different
// screens, or when the trap records an X error.
bool translate(Window from, Window to, int x, int y, int* out_x, int* out_y) {
  if (!plausible_xid(from) || !plausible_xid(to)) return false;
  ErrorTrap trap;
  Window child = 0;
  const Bool same_screen = XTranslateCoordinates(display(), from, to, x, y, out_x, out_y, &child);
  return same_screen && !trap.failed();
}

// Our windows answer from the record, which may hold a 0 size. Foreign windows are asked of X, and
// the size excludes the border.
bool geometry_of(Window xid, int* width, int* height) {
  if (const WindowRecord* const record = find_window(xid)) {
    *width = record->width;
    *height = record->height;
    return true;
  }
  if (!plausible_xid(xid)) return false;
  ErrorTrap trap;
  Window root = 0;
  int x = 0;
  int y = 0;
  unsigned w = 0;
  unsigned h = 0;
  unsigned border = 0;
  unsigned depth = 0;
  const Status status = XGetGeometry(display(), xid, &root, &x, &y, &w, &h, &border, &depth);
  if (status == 0 || trap.failed()) return false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

Window x_parent_of(Window xid) {
  ErrorTrap trap;
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  // Only the parent is used; the list of children is freed at once, and 0 is returned on failure.
  const Status status = XQueryTree(display(), xid, &root, &parent, &children, &count);
  if (children != nullptr) XFree(children);
  if (status == 0 || trap.failed()) return 0;
  return parent;
}

}  // namespace

// The record is updated before any message is sent, so the procedure already sees the new values
// during WM_MOVE. Each coordinate is cut to 16 bits: x = -10 travels as 0xFFF6.
void note_geometry(Window xid, int x, int y, int width, int height) {
  WindowRecord* record = find_window(xid);
  if (record == nullptr) return;
  const bool moved = x != record->x || y != record->y;
  const bool sized = width != record->width || height != record->height;
  record->x = x;
  record->y = y;
  record->width = width;
  record->height = height;
  if (moved) send_to_procedure(xid, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
  // Looked up again because WM_MOVE may have destroyed the window.
  record = find_window(xid);
  if (sized && record != nullptr) {
    send_to_procedure(xid, WM_SIZE, size_kind(*record),
                      MAKELPARAM(static_cast<WORD>(width), static_cast<WORD>(height)));
  }
}

void configure_notified(const XConfigureEvent& event) {
  const WindowRecord* const record = find_window(event.window);
  // Events older than our last geometry request are dropped.
  if (record == nullptr || event.serial < record->configure_serial) return;
  int x = event.x;
  int y = event.y;
  // Only real events of a managed top-level window are relative to the frame. Synthetic ones from
  // a window manager already carry root coordinates.
  if (record->parent == 0 && !event.send_event && window_manager_running()) {
    // Relative to a window manager's frame: the place that counts is on the screen.
    translate(event.window, root_window(), 0, 0, &x, &y);
  }
  // X keeps at least 1 x 1 of a window that was asked to be empty.
  const int width = (record->width == 0 && event.width == 1) ? 0 : event.width;
  const int height = (record->height == 0 && event.height == 1) ? 0 : event.height;
  // Example: a window asked to be 0 x 0 is reported as 1 x 1. The record keeps 0 x 0, so no
  // WM_SIZE follows.
  note_geometry(event.window, x, y, width, height);
}

void maximize_window(Window xid) {
  WindowRecord* const record = find_window(xid);
  if (record == nullptr || (record->style & WS_MAXIMIZE) != 0) return;
  // RECT stores edges: x 10 with width 300 gives left 10 and right 310.
  record->restored_place = RECT{record->x, record->y, record->x + record->width, record->y + record->height};
  // Set before apply_net_wm_state and place_window, so the above state is computed from it and
  // WM_SIZE carries SIZE_MAXIMIZED.
  record->style |= WS_MAXIMIZE;
  apply_net_wm_state(*record);
  // Without a window manager (and until one answers) the window covers the screen itself.
  Display* const dpy = display();
  place_window(xid, 0, 0, DisplayWidth(dpy, default_screen()), DisplayHeight(dpy, default_screen()));
}

void restore_window(Window xid) {
  WindowRecord* const record = find_window(xid);
  if (record == nullptr || (record->style & WS_MAXIMIZE) == 0) return;
  record->style &= ~WS_MAXIMIZE;
  apply_net_wm_state(*record);
  const RECT place = record->restored_place;
  // Turns the stored edges back into a width and height: right 310 with left 10 gives 300.
  place_window(xid, place.left, place.top, place.right - place.left, place.bottom - place.top);
}

}  // namespace tavolin::x11

using namespace tavolin::x11;

BOOL ShowWindow(HWND hwnd, int cmdShow) {
  const Window xid = to_xid(hwnd);
  const WindowRecord* const record = find_window(xid);
  if (record == nullptr) return FALSE;
  // ShowWindow reports whether the window was visible before the call.
  const BOOL was_visible = (record->style & WS_VISIBLE) != 0 ? TRUE : FALSE;
  switch (cmdShow) {
    case SW_HIDE:
      hide_window(xid);
      break;
    // Maximising comes before mapping, so the geometry and the state property are in place when
    // the window appears.
    case SW_SHOWMAXIMIZED:
      maximize_window(xid);
      show_window(xid, true);
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
      // Does nothing unless the window is maximised.
      restore_window(xid);
      show_window(xid, true);
      break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
      show_window(xid, false);
      break;
    // Every other command, including the minimising ones, only shows and activates.
    default:
      show_window(xid, true);
      break;
  }
  return was_visible;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL /*repaint: X exposes*/) {
  if (find_window(hwnd) == nullptr) return FALSE;
  place_window(to_xid(hwnd), x, y, width, height);
  return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  const Window xid = to_xid(hwnd);
  WindowRecord* record = find_window(xid);
  if (record == nullptr) return FALSE;
  if ((flags & SWP_NOZORDER) == 0) restack(*record, insertAfter);
  // The geometry changes unless both SWP_NOMOVE and SWP_NOSIZE are set. Example: SWP_NOSIZE with x
  // 5, y 7 moves to 5, 7 and keeps the recorded width and height.
  if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
    const int new_x = (flags & SWP_NOMOVE) != 0 ? record->x : x;
    const int new_y = (flags & SWP_NOMOVE) != 0 ? record->y : y;
    const int new_width = (flags & SWP_NOSIZE) != 0 ? record->width : cx;
    const int new_height = (flags & SWP_NOSIZE) != 0 ? record->height : cy;
    place_window(xid, new_x, new_y, new_width, new_height);
  }
  const bool activate = (flags & SWP_NOACTIVATE) == 0;
  if ((flags & SWP_HIDEWINDOW) != 0) {
    hide_window(xid);
  } else if ((flags & SWP_SHOWWINDOW) != 0) {
    show_window(xid, activate);
  } else if (activate) {
    // Looked up again because place_window and restack may have sent messages to the procedure.
    record = find_window(xid);
    if (record != nullptr && record->parent == 0 && (record->style & WS_VISIBLE) != 0 && program_holds_focus())
      activate_window(xid);
  }
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  int width = 0;
  int height = 0;
  if (rect == nullptr || !geometry_of(to_xid(hwnd), &width, &height)) return FALSE;
  *rect = RECT{0, 0, width, height};
  return TRUE;
}

// The X window is the client area; a window manager's frame is not ours to report.
BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  int width = 0;
  int height = 0;
  int x = 0;
  int y = 0;
  if (rect == nullptr || !geometry_of(to_xid(hwnd), &width, &height)) return FALSE;
  // The origin is the client area's position on the screen; a window manager's frame is left out.
  if (!translate(to_xid(hwnd), root_window(), 0, 0, &x, &y)) return FALSE;
  *rect = RECT{x, y, x + width, y + height};
  return TRUE;
}

// The client area is the whole X window, so the rectangle stays as given.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD, BOOL, DWORD) { return rect != nullptr ? TRUE : FALSE; }

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  int x = 0;
  int y = 0;
  if (point == nullptr || !translate(to_xid(hwnd), root_window(), point->x, point->y, &x, &y)) return FALSE;
  *point = POINT{x, y};
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  int x = 0;
  int y = 0;
  if (point == nullptr || !translate(root_window(), to_xid(hwnd), point->x, point->y, &x, &y)) return FALSE;
  *point = POINT{x, y};
  return TRUE;
}

HWND SetParent(HWND child, HWND newParent) {
  const Window xid = to_xid(child);
  WindowRecord* record = find_window(xid);
  if (record == nullptr) return nullptr;
  const Window root = root_window();
  const Window target = newParent != nullptr ? to_xid(newParent) : root;
  // Refuses a parent that is not a window, or one that lies within the child by our records,
  // because that would make a cycle.
  if (newParent != nullptr && (!IsWindow(newParent) || is_within(target, xid))) return nullptr;
  const Window previous = record->parent != 0 ? record->parent : root;
  {
    ErrorTrap trap;
    // The record's x and y become the position inside the new parent.
    XReparentWindow(display(), xid, target, record->x, record->y);
    if (trap.failed()) return nullptr;
  }
  record = find_window(xid);
  // A record parent of 0 marks a top-level window.
  if (record != nullptr) record->parent = target == root ? 0 : target;
  return to_hwnd(previous);
}

HWND GetParent(HWND hwnd) {
  const Window xid = to_xid(hwnd);
  if (const WindowRecord* const record = find_window(xid)) {
    // A child window reports its parent; a top-level window reports its owner.
    if ((record->style & WS_CHILD) != 0) return to_hwnd(record->parent);
    return to_hwnd(record->owner);
  }
  if (!plausible_xid(xid)) return nullptr;
  const Window parent = x_parent_of(xid);
  // For a foreign window X is asked, and the root window is reported as no parent.
  return parent == root_window() ? nullptr : to_hwnd(parent);
}
