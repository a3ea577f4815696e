// Keyboard and mouse events of X turned into Windows input messages, and the key state that
// GetKeyState reports.
#pragma once

#include "platform/x11/api_types.h"

#include <X11/Xlib.h>

#include <array>
#include <string>

namespace tavolin::x11 {

// Which keys (and mouse buttons) are down and which toggle keys are on, by virtual-key code.
struct KeyState {
  std::array<bool, 256> down{};
  std::array<bool, 256> toggled{};
};

// What an input message from X carries through the queue besides its MSG: the key state as
// of its event and, for a key press, the text it types (in UTF-8). A key press that the input
// method took awaits its text, which the input method gives later, if at all.
struct InputRecord {
  KeyState keys;
  std::string typed;
  bool awaits_text = false;
};

// The program took an input message (the loop hands back its record): GetKeyState answers as
// of that message while later input messages still wait, as Windows' key state follows the
// messages the thread reads, and TranslateMessage of that key press types its text.
void input_message_taken(const MSG& msg, InputRecord record);

// A key event from X; the whole event, since the input method may put it back changed.
void handle_key_event(XEvent& event);
void handle_button_event(const XButtonEvent& event);
void handle_motion_event(const XMotionEvent& event);
// The program lost the keyboard: no key counts as held any more.
void release_all_keys();

}  // namespace tavolin::x11

namespace tavolin::x11 {
// Where the pointer was at the last pointer event, in screen pixels (MSG.pt).
POINT last_pointer_position();
}  // namespace tavolin::x11
