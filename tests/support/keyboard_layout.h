// The keyboard of the test's X server as users of other countries have it: a layout (and
// XKB options) set with setxkbmap for as long as a KeyboardLayout lives, the US layout again
// after; and physical keys pressed by their X key codes, whatever symbols the layout gives
// them.
#pragma once

#include <string>

namespace test_support {

class KeyboardLayout {
 public:
  // "tr", "fr", "de" ...; options as setxkbmap takes them ("compose:ralt"). Throws when the
  // server does not take the layout.
  explicit KeyboardLayout(const std::string& layout, const std::string& options = {});
  ~KeyboardLayout();
  KeyboardLayout(const KeyboardLayout&) = delete;
  KeyboardLayout& operator=(const KeyboardLayout&) = delete;
};

// Presses and releases keys through XTEST, in order: X key codes ("34"), each optionally
// held with others ("50+34": the key of code 50 held while 34 is pressed). True when xdotool
// ran them.
bool press_keys(const std::string& keys);

}  // namespace test_support
