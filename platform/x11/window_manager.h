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

// Motif hints: decorations only for a window with a caption.
void apply_decorations(const WindowRecord& record);

// _NET_ACTIVE_WINDOW request from an application (source 1).
void request_active_window(Window xid);

}  // namespace tavolin::x11
