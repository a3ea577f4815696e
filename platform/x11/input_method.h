// The X input method of the program: dead keys, compose sequences, AltGr and input-method
// servers turn key presses into the characters they compose, as Windows' keyboard layouts do.
// One input method per display, opened at the first key in a UTF-8 locale, and one input
// context per top-level window of ours, made at its first key and destroyed with it. When no
// input method opens, a key's own symbol gives its character.
#pragma once

#include <X11/Xlib.h>

#include <string>

namespace tavolin::x11 {

// Hands a key event to the input method of its top-level window; true when the input method
// took it (a dead key, a step of a composition, a key sent on to an input-method server).
bool input_method_filters_key(XEvent& event, Window top_level);

// Hands any other event to the input method, whose own traffic travels as X events; true when
// it was the input method's.
bool input_method_filters(XEvent& event);

// The text, in UTF-8, that a key press the input method let through types; for a press the
// input method made itself (key code 0), the text it composed.
std::string typed_text(XKeyEvent& event, Window top_level);

// A window of ours is going: when it is a top-level window, its input context goes with it.
void forget_input_context(Window xid);

// The character of a key symbol in UTF-8, for Latin-1, legacy and Unicode symbols alike;
// empty when the symbol types none.
std::string utf8_of_keysym(KeySym keysym);

}  // namespace tavolin::x11
