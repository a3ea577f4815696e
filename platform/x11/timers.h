// The timers of the one thread, as the message loop consults them: when the next one is due,
// and the WM_TIMER of a timer that has fired.
#pragma once

#include "platform/x11/api_types.h"

#include <X11/Xlib.h>

#include <cstdint>

namespace tavolin::x11 {

// Nanoseconds until the next timer tick that fires a timer; -1 when no timer runs.
std::int64_t nanoseconds_to_next_timer();

// A WM_TIMER of a fired timer that passes the filter (taken off when `remove`); false if none.
bool take_timer_message(MSG* msg, HWND filter, UINT min, UINT max, bool remove);

// A running timer of this window and id calls this procedure (DispatchMessageA checks a
// WM_TIMER before calling the procedure it carries).
bool is_timer_procedure(HWND hwnd, UINT_PTR id, TIMERPROC procedure);

// The timers of a window that is gone.
void kill_timers_of(Window xid);

}  // namespace tavolin::x11
