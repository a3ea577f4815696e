// Keys of the layouts the program's users type on, pressed by their X key codes on the
// test's server: every key reaches the focused window as a key-down with a virtual-key code,
// and TranslateMessage types the character the layout gives it, composed by dead keys,
// compose sequences and AltGr; the US layout keeps the codes it has always had.
#include "tests/platform_core/test_support.h"
#include "tests/support/keyboard_layout.h"

#include <gtest/gtest.h>  // before the X headers, whose macros clash with its names

#include "platform/x11/input_method.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

using namespace core_test;
using test_support::KeyboardLayout;
using test_support::press_keys;

namespace {

class KeyboardLayouts : public ::testing::Test {
 protected:
  void SetUp() override {
    top_ = make_top_level(0, 0, 400, 300);
    focused_ = make_child(top_.get(), 0, 0, 100, 100);
    ShowWindow(top_.get(), SW_SHOW);
    SetFocus(focused_.get());
    ASSERT_EQ(GetFocus(), focused_.get());
    pump_for(std::chrono::milliseconds(50));
    seen().clear();
  }

  // Presses the keys and handles messages until as many key-ups as `releases` have come.
  void press(const std::string& keys, std::size_t releases) {
    seen().clear();
    ASSERT_TRUE(press_keys(keys));
    ASSERT_TRUE(pump_until([&] { return count_of(WM_KEYUP) >= releases; }));
    pump_for(std::chrono::milliseconds(20));
  }

  std::size_t count_of(UINT message) const {
    return static_cast<std::size_t>(
        std::count_if(seen().begin(), seen().end(), [message](const Seen& s) { return s.message == message; }));
  }

  // The key-downs' codes, modifiers left out.
  std::vector<WPARAM> key_codes() const {
    std::vector<WPARAM> codes;
    for (const Seen& s : seen())
      if (s.message == WM_KEYDOWN && s.wParam != VK_SHIFT && s.wParam != VK_MENU) codes.push_back(s.wParam);
    return codes;
  }

  // The bytes of every WM_CHAR, the text typed.
  std::string typed() const {
    std::string text;
    for (const Seen& s : seen())
      if (s.message == WM_CHAR) text += static_cast<char>(s.wParam);
    return text;
  }

  OwnedWindow top_;
  OwnedWindow focused_;
};

struct LetterKey {
  const char* keys;  // X key codes, with modifiers held ("50+34": Shift and the key)
  WPARAM code;
  const char* text;  // UTF-8
};

// Every letter key of the Turkish Q layout, with the capitals that differ from English.
constexpr LetterKey kTurkishLetters[] = {
    {"24", 'Q', "q"},     {"25", 'W', "w"},     {"26", 'E', "e"},    {"27", 'R', "r"},
    {"28", 'T', "t"},     {"29", 'Y', "y"},     {"30", 'U', "u"},    {"31", 'I', "ı"},
    {"32", 'O', "o"},     {"33", 'P', "p"},     {"34", 0xDB, "ğ"},   {"35", 0xDD, "ü"},
    {"38", 'A', "a"},     {"39", 'S', "s"},     {"40", 'D', "d"},    {"41", 'F', "f"},
    {"42", 'G', "g"},     {"43", 'H', "h"},     {"44", 'J', "j"},    {"45", 'K', "k"},
    {"46", 'L', "l"},     {"47", 0xBA, "ş"},    {"48", 'I', "i"},    {"52", 'Z', "z"},
    {"53", 'X', "x"},     {"54", 'C', "c"},     {"55", 'V', "v"},    {"56", 'B', "b"},
    {"57", 'N', "n"},     {"58", 'M', "m"},     {"59", 0xBC, "ö"},   {"60", 0xBE, "ç"},
    {"50+31", 'I', "I"},  {"50+48", 'I', "İ"},  {"50+34", 0xDB, "Ğ"}, {"50+35", 0xDD, "Ü"},
    {"50+47", 0xBA, "Ş"}, {"50+59", 0xBC, "Ö"}, {"50+60", 0xBE, "Ç"},
};

TEST_F(KeyboardLayouts, every_turkish_letter_key_has_a_code_and_types_its_letter) {
  const KeyboardLayout turkish("tr");
  for (const LetterKey& key : kTurkishLetters) {
    SCOPED_TRACE(key.keys);
    press(key.keys, 1);
    EXPECT_EQ(key_codes(), std::vector<WPARAM>{key.code});
    EXPECT_EQ(typed(), key.text);
  }
}

// What dead keys, the compose key and AltGr type: a whole sequence, its key-downs, its text.
struct Composition {
  const char* layout;
  const char* options;
  const char* keys;
  std::vector<WPARAM> codes;
  const char* text;
};

const Composition kCompositions[] = {
    // French: the circumflex and the diaeresis are dead keys on the key right of P.
    {"fr", "", "34 26", {0xDB, 'E'}, "ê"},
    {"fr", "", "50+34 30", {0xDB, 'U'}, "ü"},
    {"fr", "", "34 65", {0xDB, VK_SPACE}, "^"},
    {"fr", "", "34 26 34 32", {0xDB, 'E', 0xDB, 'O'}, "êô"},
    // German: acute and grave left of Backspace, circumflex left of 1.
    {"de", "", "21 26", {0xBB, 'E'}, "é"},
    {"de", "", "50+21 32", {0xBB, 'O'}, "ò"},
    {"de", "", "49 32", {0xC0, 'O'}, "ô"},
    {"de", "", "20", {0xBD}, "ß"},
    // AltGr on the Turkish layout.
    {"tr", "", "108+24", {'Q'}, "@"},
    {"tr", "", "108+26", {'E'}, "€"},
    // The compose key: right Alt as Multi_key, then apostrophe and e.
    {"us", "compose:ralt", "108 48 26", {0xFF, 0xDE, 'E'}, "é"},
};

TEST_F(KeyboardLayouts, dead_keys_compose_and_altgr_type_the_composed_character) {
  for (const Composition& c : kCompositions) {
    SCOPED_TRACE(std::string(c.layout) + " " + c.keys);
    const KeyboardLayout layout(c.layout, c.options);
    const std::string_view keys_pressed = c.keys;
    const auto keys = static_cast<std::size_t>(std::count(keys_pressed.begin(), keys_pressed.end(), ' ')) + 1;
    press(c.keys, keys);
    EXPECT_EQ(key_codes(), c.codes);
    EXPECT_EQ(typed(), c.text);
  }
}

// The codes of the US layout, by key: letters, digits and the punctuation of the main block.
struct UsKey {
  const char* keys;
  WPARAM code;
  const char* text;
};

constexpr UsKey kUsKeys[] = {
    {"38", 'A', "a"},   {"50+38", 'A', "A"}, {"10", '1', "1"},   {"19", '0', "0"},
    {"20", 0xBD, "-"},  {"21", 0xBB, "="},   {"50+21", 0xBB, "+"}, {"34", 0xDB, "["},
    {"35", 0xDD, "]"},  {"47", 0xBA, ";"},   {"48", 0xDE, "'"},  {"49", 0xC0, "`"},
    {"51", 0xDC, "\\"}, {"59", 0xBC, ","},   {"60", 0xBE, "."},  {"61", 0xBF, "/"},
    {"94", 0xE2, "<"},  {"65", VK_SPACE, " "}, {"86", 0x6B, "+"},
};

TEST_F(KeyboardLayouts, us_layout_keeps_its_codes) {
  for (const UsKey& key : kUsKeys) {
    SCOPED_TRACE(key.keys);
    press(key.keys, 1);
    EXPECT_EQ(key_codes(), std::vector<WPARAM>{key.code});
    EXPECT_EQ(typed(), key.text);
  }
}

TEST_F(KeyboardLayouts, a_key_that_no_layout_names_is_still_a_key_press) {
  // The mute key of a multimedia keyboard: no virtual-key code of ours, no character.
  press("121", 1);
  EXPECT_EQ(key_codes(), std::vector<WPARAM>{0xFF});
  EXPECT_EQ(typed(), "");
}

// Without an input method a key's symbol gives its character: Latin-1, legacy (Turkish,
// Cyrillic) and Unicode symbols alike; a symbol of no character gives none.
TEST(KeySymbolCharacters, every_kind_of_symbol_gives_its_character) {
  struct Case {
    KeySym keysym;
    const char* text;
  };
  for (const Case& c : {Case{XK_a, "a"}, Case{XK_ccedilla, "ç"}, Case{XK_odiaeresis, "ö"}, Case{XK_gbreve, "ğ"},
                        Case{XK_idotless, "ı"}, Case{XK_Iabovedot, "İ"}, Case{XK_scedilla, "ş"},
                        Case{XK_Cyrillic_ya, "я"}, Case{XK_EuroSign, "€"}, Case{0x1000000 + 0x1F600, "😀"},
                        Case{XK_dead_circumflex, ""}, Case{XF86XK_AudioMute, ""}, Case{XK_Shift_L, ""}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(tavolin::x11::utf8_of_keysym(c.keysym), c.text);
  }
}

}  // namespace
