// Keyboard and mouse events of X turned into Windows input messages, and the key state that
// GetKeyState reports.
#pragma once

#include "platform/x11/api_types.h"

#include <X11/Xlib.h>

namespace tavolin::x11 {

void handle_key_event(XKeyEvent& event);
void handle_button_event(const XButtonEvent& event);
void handle_motion_event(const XMotionEvent& event);
// The program lost the keyboard: no key counts as held any more.
void release_all_keys();

// The Windows virtual-key code of an X key event (0 when it has none).
int virtual_key_of(XKeyEvent& event);

}  // namespace tavolin::x11

namespace tavolin::x11 {
// Where the pointer was at the last pointer event, in screen pixels (MSG.pt).
POINT last_pointer_position();
}  // namespace tavolin::x11
