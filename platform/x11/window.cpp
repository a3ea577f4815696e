// Window classes and the windows of ours: the table of records, creation with WM_CREATE,
// destruction with WM_DESTROY, window procedures (SetWindowLongPtrA, CallWindowProcA,
// DefWindowProcA) and the existence and visibility of any window of the display.
#include "platform/x11/api_user32.h"
#include "platform/x11/dc.h"
#include "platform/x11/focus.h"
#include "platform/x11/icon_table.h"
#include "platform/x11/input_method.h"
#include "platform/x11/message_queue.h"
#include "platform/x11/timers.h"
#include "platform/x11/window_manager.h"
#include "platform/x11/window_table.h"
#include "platform/x11/window_visual.h"
#include "platform/x11/never_destroyed.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>

namespace tavolin::x11 {
namespace {

// What RegisterClassA keeps of a class. name keeps the registered spelling for windows' class
// names, while the table key is lower-cased.
struct WindowClass {
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC procedure = nullptr;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  std::string name;
};

// Classes are found case-insensitively by lower-cased name and windows by X id. Atoms count up
// from 0xC000, one per registered class, and are not reused.
struct Tables {
  std::map<std::string, WindowClass> classes;  // by lower-case name
  std::map<Window, WindowRecord> windows;
  ATOM next_atom = 0xC000;
};

Tables& tables() {
  static NeverDestroyed<Tables> state;
  return state.get();
}

std::string lower_case(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A class name is a string or, below 0x10000, an atom that RegisterClassA returned.
const WindowClass* find_class(LPCSTR name) {
  const auto value = reinterpret_cast<std::uintptr_t>(name);
  if (value == 0) return nullptr;
  // An atom such as 0xC000, the first one registered, is found by scanning every class.
  if (value < 0x10000) {
    for (const auto& [key, window_class] : tables().classes)
      if (window_class.atom == value) return &window_class;
    return nullptr;
  }
  // A string is matched lower-cased, so "MyClass" and "MYCLASS" name the same class.
  const auto found = tables().classes.find(lower_case(name));
  return found != tables().classes.end() ? &found->second : nullptr;
}

constexpr long kEventMask = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask |
                            ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            FocusChangeMask;

// Only WS_CHILD makes a child; overlapped and popup windows are both top-level.
bool is_top_level_style(DWORD style) { return (style & WS_CHILD) == 0; }

// Asks the window manager to send WM_DELETE_WINDOW as a client message when the user closes the
// window, rather than killing the client.
void set_protocols(Window xid) {
  Atom delete_window = atom("WM_DELETE_WINDOW");
  XSetWMProtocols(display(), xid, &delete_window, 1);
}

// What a window manager needs to know of a top-level window before it is mapped.
void describe_top_level(const WindowRecord& record) {
  Display* const dpy = display();
  XWMHints wm_hints{};
  // Input True lets the window manager give the window keyboard focus; NormalState maps it shown,
  // not iconified.
  wm_hints.flags = InputHint | StateHint;
  wm_hints.input = True;
  wm_hints.initial_state = NormalState;
  XSetWMHints(dpy, record.xid, &wm_hints);

  // These are local copies because XClassHint holds non-const char pointers; the instance is
  // fixed, and the class is the window's class name.
  std::string instance = "tavolin";
  std::string class_name = record.class_name;
  XClassHint class_hint{instance.data(), class_name.data()};
  XSetClassHint(dpy, record.xid, &class_hint);

  // Xlib takes format-32 property data as an array of long, hence unsigned long for the pid.
  const unsigned long pid = static_cast<unsigned long>(getpid());
  XChangeProperty(dpy, record.xid, atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  // An owned window is marked transient for its owner, so the window manager treats it as
  // belonging to that owner.
  if (record.owner != 0) XSetTransientForHint(dpy, record.xid, record.owner);
}

// Width and height are raised to 1 for X, which refuses empty windows; the record keeps the size
// asked for.
Window create_x_window(Window parent, int x, int y, int width, int height) {
  const WindowVisual& chosen = window_visual();
  XSetWindowAttributes attributes{};
  attributes.background_pixmap = None;  // the procedure paints everything, the server nothing
  attributes.border_pixel = 0;
  attributes.colormap = chosen.colormap;
  attributes.event_mask = kEventMask;
  // Every window has the layer's one visual, also below a foreign parent of another visual,
  // so that the pixel formats offered for it are the lean OpenGL ones.
  return XCreateWindow(display(), parent, x, y, static_cast<unsigned>(std::max(1, width)),
                       static_cast<unsigned>(std::max(1, height)), 0, chosen.depth, InputOutput,
                       chosen.visual, CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask,
                       &attributes);
}

// The windows of ours below `xid`, parents before their children.
void collect_subtree(Window xid, std::vector<Window>& out) {
  // Recurses through child_windows, which reads the table, so foreign windows below ours are not
  // collected.
  out.push_back(xid);
  for (const Window child : child_windows(xid)) collect_subtree(child, out);
}

void erase_records(const std::vector<Window>& subtree) {
  // Each window's timers, queued messages, focus, input context and device context are dropped
  // before its record, so nothing left points at an erased window.
  for (const Window xid : subtree) {
    kill_timers_of(xid);
    drop_messages_of(xid);
    forget_focus_of(xid);
    forget_input_context(xid);
    forget_window_dc(xid);  // its GLX window goes before the X window
    tables().windows.erase(xid);
  }
}

// WM_DESTROY to the window, then to the windows below it; WM_NCDESTROY the other way round.
void announce_destruction(const std::vector<Window>& subtree) {
  // With A the parent of B and B the parent of C, WM_DESTROY goes to A, B, C, then WM_NCDESTROY
  // goes to C, B, A.
  for (const Window xid : subtree) send_to_procedure(xid, WM_DESTROY, 0, 0);
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) send_to_procedure(*it, WM_NCDESTROY, 0, 0);
}

// When the active window goes, activation returns to its owner, as on Windows.
void hand_activation_to_owner(Window xid) {
  const WindowRecord* const record = find_window(xid);
  // Only an owned top-level window that holds the focus, itself or through a child, hands
  // activation on, and only to an owner that is still visible. DestroyWindow calls this before the
  // records go, since it reads them.
  if (record == nullptr || record->parent != 0 || record->owner == 0) return;
  if (top_level_of(known_focus_window()) != xid) return;
  const WindowRecord* const owner = find_window(record->owner);
  if (owner != nullptr && (owner->style & WS_VISIBLE) != 0) activate_window(owner->xid);
}

void store_text(Window xid, LPCSTR text) {
  // Null text is stored as empty; an X error while writing the caption is trapped rather than
  // reported.
  const std::string value = text != nullptr ? text : "";
  if (WindowRecord* const record = find_window(xid)) record->text = value;
  ErrorTrap trap;
  write_caption(xid, value);
}

LRESULT set_icon(HWND hwnd, WPARAM which, HICON icon) {
  WindowRecord* const record = find_window(hwnd);
  if (record == nullptr) return 0;
  // ICON_SMALL replaces the small icon and any other value the big one. Both icons are written
  // again, and the previous handle is returned, or 0 for an unknown window.
  HICON& slot = which == ICON_SMALL ? record->small_icon : record->big_icon;
  HICON const previous = slot;
  slot = icon;
  apply_window_icons(record->xid, record->big_icon, record->small_icon);
  return reinterpret_cast<LRESULT>(previous);
}

}  // namespace

// --- the table ---

WindowRecord* find_window(Window xid) {
  auto& windows = tables().windows;
  const auto found = windows.find(xid);
  return found != windows.end() ? &found->second : nullptr;
}

bool is_our_window(Window xid) { return find_window(xid) != nullptr; }

// Top-level windows store parent 0, so a parent of 0 yields no children rather than every
// top-level window. Children come in ascending X id order.
std::vector<Window> child_windows(Window parent) {
  std::vector<Window> children;
  for (const auto& [xid, record] : tables().windows)
    if (record.parent == parent && parent != 0) children.push_back(xid);
  return children;
}

std::vector<Window> all_windows() {
  std::vector<Window> windows;
  for (const auto& entry : tables().windows) windows.push_back(entry.first);
  return windows;
}

Window top_level_of(Window xid) {
  // Follows parents up to 64 levels: with C in B in top-level A, C gives A; a foreign window, or a
  // longer chain, gives 0.
  for (int depth = 0; depth < 64; ++depth) {
    const WindowRecord* const record = find_window(xid);
    if (record == nullptr) return 0;
    if (record->parent == 0) return xid;
    xid = record->parent;
  }
  return 0;
}

bool is_within(Window xid, Window ancestor) {
  // True when xid is the ancestor or lies below it; the walk stops with false at 0 or at a window
  // not in the table.
  for (int depth = 0; depth < 64 && xid != 0; ++depth) {
    if (xid == ancestor) return true;
    const WindowRecord* const record = find_window(xid);
    if (record == nullptr) return false;
    xid = record->parent;
  }
  return false;
}

// Calls the procedure at once; returns 0 for an unknown window or one without a procedure. The
// procedure may destroy windows, so callers look records up again afterwards.
LRESULT send_to_procedure(Window xid, UINT message, WPARAM wParam, LPARAM lParam) {
  const WindowRecord* const record = find_window(xid);
  if (record == nullptr || record->procedure == nullptr) return 0;
  return record->procedure(to_hwnd(xid), message, wParam, lParam);
}

// Tears down the records of a window and those below it without calling XDestroyWindow or handing
// activation to an owner. The destroying flag makes a repeated call, for example from a WM_DESTROY
// handler, do nothing.
void forget_destroyed_window(Window xid) {
  WindowRecord* const record = find_window(xid);
  if (record == nullptr || record->destroying) return;
  std::vector<Window> subtree;
  collect_subtree(xid, subtree);
  for (const Window each : subtree)
    if (WindowRecord* const r = find_window(each)) r->destroying = true;
  announce_destruction(subtree);
  erase_records(subtree);
  sync_focus();
}

}  // namespace tavolin::x11

using namespace tavolin::x11;

ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (wc == nullptr || wc->lpszClassName == nullptr) return 0;
  const std::string key = lower_case(wc->lpszClassName);
  auto& classes = tables().classes;
  // A name already registered, in any letter case, is refused with 0.
  if (classes.count(key) != 0) return 0;
  // Only the style, procedure, icon, cursor, background and name of the WNDCLASSA are kept.
  WindowClass window_class;
  window_class.atom = tables().next_atom++;
  window_class.style = wc->style;
  window_class.procedure = wc->lpfnWndProc;
  window_class.icon = wc->hIcon;
  window_class.cursor = wc->hCursor;
  window_class.background = wc->hbrBackground;
  window_class.name = wc->lpszClassName;
  classes.emplace(key, window_class);
  return window_class.atom;
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  const WindowClass* const window_class = find_class(className);
  if (window_class == nullptr) return nullptr;
  const bool child = !is_top_level_style(style);
  // A child needs a parent that IsWindow accepts, which may be a window of another program.
  if (child && !IsWindow(parent)) return nullptr;
  const Window x_parent = child ? to_xid(parent) : root_window();
  // CW_USEDEFAULT as x puts the window at 0, 0. As width it gives 640 by 480 to a top-level window
  // and 0 by 0 to a child, whose X window is then 1 by 1.
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) {
    width = child ? 0 : 640;
    height = child ? 0 : 480;
  }

  Window xid = 0;
  {
    ErrorTrap trap;
    xid = create_x_window(x_parent, x, y, width, height);
    if (trap.failed()) return nullptr;  // the parent went away meanwhile
  }

  WindowRecord record;
  record.xid = xid;
  record.procedure = window_class->procedure;
  // WS_VISIBLE and WS_MAXIMIZE are held back so that ShowWindow and maximize_window apply them
  // after WM_CREATE, WM_SIZE and WM_MOVE.
  record.style = style & ~(WS_VISIBLE | WS_MAXIMIZE);
  record.ex_style = exStyle;
  record.class_name = window_class->name;
  record.parent = child ? x_parent : 0;
  // Only a top-level window whose parent is ours gets an owner; a foreign parent is passed only to
  // the window manager below.
  record.owner = (!child && parent != nullptr && is_our_window(to_xid(parent))) ? to_xid(parent) : 0;
  record.cursor = window_class->cursor;
  record.background = window_class->background;
  record.big_icon = child ? nullptr : window_class->icon;
  record.x = x;
  record.y = y;
  record.width = std::max(0, width);
  record.height = std::max(0, height);
  record.restored_place = RECT{x, y, x + record.width, y + record.height};
  WindowRecord& stored = tables().windows.emplace(xid, record).first->second;

  set_protocols(xid);
  store_text(xid, windowName);
  if (stored.cursor != nullptr) XDefineCursor(display(), xid, x_cursor_of(stored.cursor));
  if (!child) {
    describe_top_level(stored);
    // Owned by another program's window (a screen-saver host's): the window manager learns
    // the owner too; activation stays among our own windows.
    if (stored.owner == 0 && parent != nullptr && IsWindow(parent)) XSetTransientForHint(display(), xid, to_xid(parent));
    apply_frame_hints(stored);
    apply_net_wm_state(stored);
    if (stored.big_icon != nullptr) apply_window_icons(xid, stored.big_icon, nullptr);
  }

  // Carries the position and size after CW_USEDEFAULT is replaced, but the style as passed,
  // WS_VISIBLE included.
  CREATESTRUCTA create{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style),
                       windowName, className, exStyle};
  const HWND hwnd = to_hwnd(xid);
  // When the procedure answers -1 to WM_CREATE, its window is destroyed, with WM_DESTROY, and the
  // call returns null.
  if (send_to_procedure(xid, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  // WM_SIZE and WM_MOVE each look the record up again, since the handler before may have destroyed
  // the window; MAKELPARAM keeps the low 16 bits of each value.
  if (WindowRecord* const created = find_window(xid)) {
    send_to_procedure(xid, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(created->width),
                                                              static_cast<WORD>(created->height)));
  }
  if (WindowRecord* const created = find_window(xid)) {
    send_to_procedure(xid, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(created->x), static_cast<WORD>(created->y)));
  }
  if (!IsWindow(hwnd) || !is_our_window(xid)) return nullptr;
  if ((style & WS_MAXIMIZE) != 0 && !child) maximize_window(xid);
  if ((style & WS_VISIBLE) != 0 && is_our_window(xid)) ShowWindow(hwnd, SW_SHOW);
  return is_our_window(xid) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
  const Window xid = to_xid(hwnd);
  WindowRecord* const record = find_window(xid);
  // Windows not in the table, foreign ones included, are never destroyed here.
  if (record == nullptr) return FALSE;
  // A call made while the window is already being destroyed, for example from its own WM_DESTROY,
  // succeeds without repeating the work.
  if (record->destroying) return TRUE;
  std::vector<Window> subtree;
  collect_subtree(xid, subtree);
  for (const Window each : subtree)
    if (WindowRecord* const r = find_window(each)) r->destroying = true;

  hand_activation_to_owner(xid);
  announce_destruction(subtree);
  erase_records(subtree);
  {
    ErrorTrap trap;  // a foreign parent may have taken the window with it already
    // Destroying the X window also destroys the X windows of its children.
    XDestroyWindow(display(), xid);
  }
  sync_focus();
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  const auto value = reinterpret_cast<std::uintptr_t>(hwnd);
  // Values that plausible_xid refuses give FALSE without asking the server. Windows of ours come
  // from the table, and any other existing X window of the display counts too.
  if (!plausible_xid(value)) return FALSE;
  if (is_our_window(to_xid(hwnd))) return TRUE;
  ErrorTrap trap;
  XWindowAttributes attributes;
  const Status status = XGetWindowAttributes(display(), to_xid(hwnd), &attributes);
  return (status != 0 && !trap.failed()) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
  Window xid = to_xid(hwnd);
  if (!plausible_xid(xid)) return FALSE;
  // Our windows answer from their styles up the parent chain: a hidden window or ancestor gives
  // FALSE, and a visible chain up to a top-level window gives TRUE. A chain that reaches a foreign
  // parent is handed to X at that parent.
  for (int depth = 0; depth < 64; ++depth) {
    const WindowRecord* const record = find_window(xid);
    if (record == nullptr) break;  // a foreign window: X answers below
    if ((record->style & WS_VISIBLE) == 0) return FALSE;
    if (record->parent == 0) return TRUE;
    xid = record->parent;
  }
  ErrorTrap trap;
  XWindowAttributes attributes;
  const Status status = XGetWindowAttributes(display(), xid, &attributes);
  if (status == 0 || trap.failed()) return FALSE;
  // IsViewable holds only when the window and all its ancestors are mapped.
  return attributes.map_state == IsViewable ? TRUE : FALSE;
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  WindowRecord* const record = find_window(hwnd);
  if (record == nullptr) return 0;
  // Returns the previous value. An unknown index or an unknown window returns 0 and changes
  // nothing.
  switch (index) {
    case GWLP_WNDPROC: {
      const WNDPROC previous = record->procedure;
      record->procedure = reinterpret_cast<WNDPROC>(value);
      return reinterpret_cast<LONG_PTR>(previous);
    }
    case GWLP_USERDATA: {
      const LONG_PTR previous = record->user_data;
      record->user_data = value;
      return previous;
    }
    case GWL_STYLE: {
      // The previous style goes through LONG, so a style with the top bit set comes back negative.
      const LONG_PTR previous = static_cast<LONG>(record->style);
      record->style = static_cast<DWORD>(value);
      // Only top-level windows pass a style change on to the window manager; a child's new style
      // is only stored.
      if (record->parent == 0) {
        apply_frame_hints(*record);
        apply_net_wm_state(*record);
      }
      return previous;
    }
    case GWL_EXSTYLE: {
      const LONG_PTR previous = static_cast<LONG>(record->ex_style);
      record->ex_style = static_cast<DWORD>(value);
      if (record->parent == 0) apply_net_wm_state(*record);
      return previous;
    }
    default:
      return 0;
  }
}

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
  const WindowRecord* const record = find_window(hwnd);
  if (record == nullptr) return 0;
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(record->procedure);
    case GWLP_USERDATA: return record->user_data;
    case GWL_STYLE: return static_cast<LONG>(record->style);
    case GWL_EXSTYLE: return static_cast<LONG>(record->ex_style);
    default: return 0;
  }
}

// A procedure address does not fit 32 bits here: as on 64-bit Windows, the 32-bit forms refuse
// GWL_WNDPROC, and procedures are swapped with SetWindowLongPtrA.
LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
  if (index == GWL_WNDPROC) return 0;
  return static_cast<LONG>(SetWindowLongPtrA(hwnd, index, value));
}

LONG GetWindowLongA(HWND hwnd, int index) {
  if (index == GWL_WNDPROC) return 0;
  return static_cast<LONG>(GetWindowLongPtrA(hwnd, index));
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return proc != nullptr ? proc(hwnd, msg, wParam, lParam) : 0;
}

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SETTEXT:
      // Text is set only on windows of ours; others get FALSE.
      if (!is_our_window(to_xid(hwnd))) return FALSE;
      store_text(to_xid(hwnd), reinterpret_cast<LPCSTR>(lParam));
      return TRUE;
    case WM_SETICON:
      return set_icon(hwnd, wParam, reinterpret_cast<HICON>(lParam));
    case WM_PAINT:  // validates the window
      // Marks the window as needing neither paint nor erase, without drawing anything.
      if (WindowRecord* const record = find_window(hwnd)) record->needs_paint = record->needs_erase = false;
      return 0;
    case WM_ERASEBKGND:
      return erase_window_background(hwnd, reinterpret_cast<HDC>(wParam));
    case WM_SYSKEYDOWN:
      // Alt+F4 closes the top-level window.
      if (wParam == static_cast<WPARAM>(VK_F4) && (lParam & (1 << 29)) != 0) {
        const Window top = top_level_of(to_xid(hwnd));
        if (top != 0) PostMessageA(to_hwnd(top), WM_CLOSE, 0, 0);
      }
      return 0;
    default:
      return 0;
  }
}
