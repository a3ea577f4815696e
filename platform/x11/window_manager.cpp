// EWMH and Motif hints for our top-level windows: window states, decorations and activation
// requests, applied as properties before a window is mapped and as client messages to a running
// window manager afterwards.
#include "platform/x11/window_manager.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <vector>

namespace tavolin::x11 {
namespace {

// One EWMH window state: the bit it takes in WindowRecord::net_wm_state and the name of the atom
// that stands for it.
struct NetState {
  unsigned bit;
  const char* name;
};

// Each bit equals its entry's position in the table, and wanted_states picks entries by index.
// Reordering the table therefore changes what each index means. write_state_property and
// apply_net_wm_state walk the table in this order.
constexpr std::array<NetState, 6> kNetStates{{
    {1u << 0, "_NET_WM_STATE_ABOVE"},
    {1u << 1, "_NET_WM_STATE_SKIP_TASKBAR"},
    {1u << 2, "_NET_WM_STATE_SKIP_PAGER"},
    {1u << 3, "_NET_WM_STATE_FULLSCREEN"},
    {1u << 4, "_NET_WM_STATE_MAXIMIZED_VERT"},
    {1u << 5, "_NET_WM_STATE_MAXIMIZED_HORZ"},
}};

// True only when both bits of WS_CAPTION are set; a style with just one of them counts as having
// no caption.
bool has_caption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }

// Turns styles into a mask of NetState bits. Example: WS_EX_TOOLWINDOW plus WS_MAXIMIZE with no
// caption gives bits 1, 2 and 3, so 14 (skip taskbar, skip pager, fullscreen).
unsigned wanted_states(const WindowRecord& record) {
  unsigned states = 0;
  if ((record.ex_style & WS_EX_TOPMOST) != 0) states |= kNetStates[0].bit;
  if ((record.ex_style & WS_EX_TOOLWINDOW) != 0) states |= kNetStates[1].bit | kNetStates[2].bit;
  if ((record.style & WS_MAXIMIZE) != 0) {
    // A borderless maximised window covers the whole screen, task bar included.
    states |= has_caption(record.style) ? (kNetStates[4].bit | kNetStates[5].bit) : kNetStates[3].bit;
  }
  return states;
}

// Sends an EWMH client message about xid to the root window with both substructure masks, so the
// client holding SubstructureRedirect there receives it. The four longs fill data.l[0..3], and
// l[4] stays 0 from the zeroed event.
void send_to_root(Window xid, const char* type, long l0, long l1, long l2, long l3) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = xid;
  event.xclient.message_type = atom(type);
  event.xclient.format = 32;
  event.xclient.data.l[0] = l0;
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  event.xclient.data.l[3] = l3;
  XSendEvent(display(), root_window(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

// Sets the whole property in one go. An empty mask deletes the property instead of writing an
// empty list.
void write_state_property(Window xid, unsigned states) {
  std::vector<Atom> atoms;
  for (const NetState& state : kNetStates)
    if ((states & state.bit) != 0) atoms.push_back(atom(state.name));
  ErrorTrap trap;
  if (atoms.empty()) {
    XDeleteProperty(display(), xid, atom("_NET_WM_STATE"));
  } else {
    XChangeProperty(display(), xid, atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
  }
}

}  // namespace

// all_event_masks is the union of every client's selections on the root window. If the attribute
// query fails, this counts as no window manager running.
bool window_manager_running() {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display(), root_window(), &attributes) == 0) return false;
  return (attributes.all_event_masks & SubstructureRedirectMask) != 0;
}

// Writes the whole property while the window is hidden or unmanaged. Otherwise it sends only the
// changes against record.net_wm_state. Either way net_wm_state becomes wanted, so callers change
// the styles first and call this afterwards.
void apply_net_wm_state(WindowRecord& record) {
  const unsigned wanted = wanted_states(record);
  const bool managed = (record.style & WS_VISIBLE) != 0 && window_manager_running();
  if (!managed) {
    // A window manager reads the property when the window is mapped.
    write_state_property(record.xid, wanted);
  } else {
    for (const NetState& state : kNetStates) {
      // XOR keeps the bits that changed. Example: last applied 1 (above), wanted 48 (both
      // maximised): bit 0 is sent as a removal, and bits 4 and 5 are each sent as an addition.
      if (((wanted ^ record.net_wm_state) & state.bit) == 0) continue;
      const long add = (wanted & state.bit) != 0 ? 1 : 0;
      // _NET_WM_STATE data: action (1 add, 0 remove), the state atom, no second state, and source
      // 1 (an application).
      send_to_root(record.xid, "_NET_WM_STATE", add, static_cast<long>(atom(state.name)), 0, 1);
    }
  }
  record.net_wm_state = wanted;
}

void apply_frame_hints(const WindowRecord& record) {
  // Motif's flags, functions and decorations.
  constexpr long kFunctionsGiven = 1, kDecorationsGiven = 2;
  constexpr long kResize = 2, kMove = 4, kMinimize = 8, kMaximize = 16, kClose = 32;
  constexpr long kBorder = 2, kResizeHandles = 4, kTitle = 8, kMenu = 16, kMinimizeButton = 32, kMaximizeButton = 64;
  const auto with = [&record](DWORD style, long value) { return (record.style & style) != 0 ? value : 0; };
  // hints[0] says which fields a window manager should read. A window without a caption gives only
  // decorations, as 0, and leaves the functions unspecified.
  std::array<long, 5> hints{kDecorationsGiven, 0, 0, 0, 0};
  if (has_caption(record.style)) {
    hints[0] |= kFunctionsGiven;
    // A captioned window may always be moved; each other function follows its own style bit
    // through `with`.
    hints[1] = kMove | with(WS_THICKFRAME, kResize) | with(WS_MINIMIZEBOX, kMinimize) |
               with(WS_MAXIMIZEBOX, kMaximize) | with(WS_SYSMENU, kClose);
    hints[2] = kBorder | kTitle | with(WS_THICKFRAME, kResizeHandles) | with(WS_SYSMENU, kMenu) |
               with(WS_MINIMIZEBOX, kMinimizeButton) | with(WS_MAXIMIZEBOX, kMaximizeButton);
  }
  {
    ErrorTrap trap;
    // The property type is the _MOTIF_WM_HINTS atom itself, in format 32: flags, functions,
    // decorations and two trailing fields left 0.
    XChangeProperty(display(), record.xid, atom("_MOTIF_WM_HINTS"), atom("_MOTIF_WM_HINTS"), 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints.data()), static_cast<int>(hints.size()));
  }
  // The size hints also depend on WS_THICKFRAME, so they are written again with the frame hints.
  apply_size_hints(record, record.x, record.y, record.width, record.height);
}

void apply_size_hints(const WindowRecord& record, int x, int y, int width, int height) {
  XSizeHints hints{};
  hints.flags = USPosition | USSize | PWinGravity;
  hints.x = x;
  hints.y = y;
  // Hints carry at least 1 x 1, the same size request_geometry asks X for when the record holds 0.
  hints.width = std::max(1, width);
  hints.height = std::max(1, height);
  hints.win_gravity = StaticGravity;  // the X window is the client area: place it exactly
  // Without a resize frame, minimum = maximum = the size. request_geometry hints each new size
  // before asking X, so the new fixed size is allowed.
  if ((record.style & WS_THICKFRAME) == 0) {
    hints.flags |= PMinSize | PMaxSize;
    hints.min_width = hints.max_width = hints.width;
    hints.min_height = hints.max_height = hints.height;
  }
  ErrorTrap trap;
  XSetWMNormalHints(display(), record.xid, &hints);
}

// data.l[0] = 1 marks the request as coming from an application, with CurrentTime as the timestamp
// and no currently active window named.
void request_active_window(Window xid) { send_to_root(xid, "_NET_ACTIVE_WINDOW", 1, CurrentTime, 0, 0); }

}  // namespace tavolin::x11
