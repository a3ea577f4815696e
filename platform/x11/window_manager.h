// What the layer asks of a window manager, when one runs (EWMH and Motif hints), and what it
// does itself when none does: window states (above, skip taskbar and pager, fullscreen,
// maximised), decorations and activation requests.
#pragma once

#include "platform/x11/window_table.h"

namespace tavolin::x11 {

// A client holds SubstructureRedirect on the root window: a window manager runs.
bool window_manager_running();

// Brings _NET_WM_STATE of a top-level window in line with its styles: WS_EX_TOPMOST (above),
// WS_EX_TOOLWINDOW (skip taskbar and pager), WS_MAXIMIZE (fullscreen when borderless, else
// maximised). A mapped window under a window manager is asked by client messages.
void apply_net_wm_state(WindowRecord& record);

// What a window manager may do with a top-level window's frame, from its styles. Motif hints:
// a window with a caption may be moved, resized with WS_THICKFRAME, minimised with
// WS_MINIMIZEBOX, maximised with WS_MAXIMIZEBOX, closed with WS_SYSMENU, and gets the border,
// title, resize handles, menu and buttons that go with them; a window without a caption gets
// no decorations. WM_NORMAL_HINTS: the place and size as given (apply_size_hints).
void apply_frame_hints(const WindowRecord& record);

// WM_NORMAL_HINTS for a top-level window about to take this place and size (told before the
// request, so that a window manager lets it): placed exactly; without WS_THICKFRAME the size is
// fixed (minimum = maximum), as the user cannot resize such a window on Windows.
void apply_size_hints(const WindowRecord& record, int x, int y, int width, int height);

// _NET_ACTIVE_WINDOW request from an application (source 1).
void request_active_window(Window xid);

}  // namespace tavolin::x11
