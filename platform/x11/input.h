// Keyboard and mouse events of X turned into Windows input messages, and the key state that
// GetKeyState reports.
#pragma once

#include "platform/x11/api_types.h"

#include <X11/Xlib.h>

#include <array>

namespace tavolin::x11 {

// Which keys (and mouse buttons) are down and which toggle keys are on, by virtual-key code.
struct KeyState {
  std::array<bool, 256> down{};
  std::array<bool, 256> toggled{};
};

// The key state as of the newest X input event read; every input message carries the one of
// its event.
const KeyState& live_key_state();
// The program took an input message: GetKeyState answers as of that message while later
// input messages still wait, as Windows' key state follows the messages the thread reads.
void report_key_state(const KeyState& state);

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
