// Focus and activation as the other user32 concerns drive them: the X input focus is the truth,
// the layer keeps what it last learnt of it (FocusIn / FocusOut, its own requests), and
// WM_ACTIVATE / WM_SETFOCUS / WM_KILLFOCUS follow its changes.
#pragma once

#include <X11/Xlib.h>

namespace tavolin::x11 {

// The focus window of ours as the last FocusIn / FocusOut or our own request left it, else 0
// (no request to the server).
Window known_focus_window();

// A window of ours holds the X input focus now (asks the server): checked before the program
// moves the focus, so that it never takes it from another program.
bool program_holds_focus();

// Reads the X input focus and tells our windows what changed: WM_ACTIVATE (inactive) to the
// top-level window that lost activation, WM_ACTIVATE (active) to the one that gained it, then
// WM_KILLFOCUS and WM_SETFOCUS.
void sync_focus();

// Makes one of our top-level windows active and gives it the X input focus (a request to the
// window manager too, when one runs); a window not yet viewable gets it when it is mapped.
void activate_window(Window top_level);

// A window of ours was mapped: a pending activation can now take place.
void window_mapped(Window xid);

// Windows of ours are going away: forget them as focus and activation holders.
void forget_focus_of(Window xid);

}  // namespace tavolin::x11
