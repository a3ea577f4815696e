// The message queue of the one thread, as the other user32 concerns feed it: messages made
// from X events and posted messages wait here in arrival order.
#pragma once

#include "platform/x11/api_types.h"
#include "platform/x11/input.h"

#include <X11/Xlib.h>

#include <optional>
#include <string_view>

namespace tavolin::x11 {

// Milliseconds of the monotonic clock (the tick count), the time stamp of every message.
DWORD message_time();

// Whether a message for `hwnd` passes GetMessageA's filter: the window (its own and those
// below it; -1 for the thread's messages to no window, null for all) and the message range
// (0, 0 for all).
bool passes_filter(HWND hwnd, UINT message, HWND filter, UINT min, UINT max);

// Appends a message; a mouse move replaces a mouse move for the same window still at the end.
void queue_message(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, POINT pt);
// Appends a message made from an X input event with its record, which the loop hands back to
// input (input_message_taken) when the program takes the message.
void queue_input_message(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, POINT pt, InputRecord input);
// Whether input messages from X still wait to be taken.
bool input_messages_waiting();
// Gives text to a waiting key press of `hwnd` that awaits it, which then types it when
// TranslateMessage takes it: the oldest such press of the key with this scan code, or with no
// scan code the newest such press; false when none waits.
bool give_typed_text(HWND hwnd, std::string_view text, std::optional<unsigned> scan_code);
// Puts a message first, as TranslateMessage does with the characters of a key.
void queue_message_first(const MSG& msg);
// Drops the waiting messages of a window that is gone.
void drop_messages_of(Window xid);

}  // namespace tavolin::x11
