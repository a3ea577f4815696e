// The message queue of the one thread, as the other user32 concerns feed it: messages made
// from X events and posted messages wait here in arrival order.
#pragma once

#include "platform/x11/api_types.h"

#include <X11/Xlib.h>

namespace tavolin::x11 {

// Milliseconds of the monotonic clock, the time stamp of every message.
DWORD message_time();

// Appends a message (and answers it); a mouse move replaces a mouse move for the same window
// still at the end.
MSG queue_message(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, POINT pt);
// Appends a message made from an X input event, carrying the key state as of that event.
MSG queue_input_message(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, POINT pt);
// Whether input messages from X still wait to be taken.
bool input_messages_waiting();
// Puts a message first, as TranslateMessage does with the characters of a key.
void queue_message_first(const MSG& msg);
// Drops the waiting messages of a window that is gone.
void drop_messages_of(Window xid);

}  // namespace tavolin::x11
