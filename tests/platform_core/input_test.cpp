// Keyboard and mouse input made by the XTEST extension (xdotool): virtual-key codes at the
// window with the focus, system keys, characters, key state, the wheel to the focused window,
// mouse moves and buttons to the window under the pointer.
#include "tests/platform_core/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace core_test;

namespace {

// The fixture lays out a 400x300 top-level window with two children: one at its origin that holds
// the focus, and one at (200,100) that the pointer rests on. Keeping them apart lets each test
// tell focus routing from pointer routing.
class Input : public ::testing::Test {
 protected:
  void SetUp() override {
    top_ = make_top_level(0, 0, 400, 300);
    focused_ = make_child(top_.get(), 0, 0, 100, 100);
    under_pointer_ = make_child(top_.get(), 200, 100, 100, 100);
    ShowWindow(top_.get(), SW_SHOW);
    SetFocus(focused_.get());
    ASSERT_EQ(GetFocus(), focused_.get());
    // Screen point (250,150) lies inside under_pointer_, which spans 200–300 by 100–200, and
    // outside the focused child.
    ASSERT_EQ(run("xdotool mousemove 250 150"), 0);
    // A short pump takes in the show, focus and pointer messages, and clearing the record
    // afterwards leaves each test only the messages caused by its own input.
    pump_for(std::chrono::milliseconds(50));
    seen().clear();
  }

  // Filters the shared record by message kind for every window, keeping arrival order, because
  // tests index the result by position.
  std::vector<Seen> messages_of(UINT message) const {
    std::vector<Seen> found;
    for (const Seen& s : seen())
      if (s.message == message) found.push_back(s);
    return found;
  }

  OwnedWindow top_;
  OwnedWindow focused_;
  OwnedWindow under_pointer_;
};

struct KeyCase {
  const char* name;
  WPARAM virtual_key;
};

// Each entry pairs an xdotool key name with the virtual-key code expected in wParam: a lowercase
// letter expects its uppercase ASCII code, and a digit expects its own ASCII code.
constexpr KeyCase kKeys[] = {
    {"Escape", 27}, {"Prior", 33}, {"Next", 34}, {"End", 35}, {"Home", 36}, {"Left", 37}, {"Up", 38},
    {"Right", 39}, {"Down", 40}, {"F1", 112}, {"F2", 113}, {"F9", 120}, {"F11", 122}, {"F12", 123},
    {"a", 'A'}, {"z", 'Z'}, {"0", '0'}, {"9", '9'}, {"Return", 13}, {"space", 32}, {"Tab", 9},
    {"BackSpace", 8}, {"Delete", 46}, {"Insert", 45}, {"KP_Add", 0x6B},
};

TEST_F(Input, keys_reach_the_focused_window_with_virtual_key_codes) {
  std::string command = "xdotool key";
  // All keys go into one command, so each is pressed and released in turn and the key-downs arrive
  // in table order.
  for (const KeyCase& key : kKeys) command += std::string(" ") + key.name;
  ASSERT_EQ(run(command), 0);
  constexpr std::size_t count = std::size(kKeys);
  // Waiting for as many key-ups as keys means the last key has finished, so every key-down is
  // already recorded.
  ASSERT_TRUE(pump_until([&] { return messages_of(WM_KEYUP).size() == count; }));
  const auto downs = messages_of(WM_KEYDOWN);
  ASSERT_EQ(downs.size(), count);
  for (std::size_t i = 0; i < count; ++i) {
    SCOPED_TRACE(kKeys[i].name);
    EXPECT_EQ(downs[i].wParam, kKeys[i].virtual_key);
    EXPECT_EQ(downs[i].hwnd, focused_.get()) << "not the window under the pointer";
    // In lParam, bits 0–15 hold the repeat count, bit 30 the previous key state and bit 31 the
    // transition state.
    EXPECT_EQ(downs[i].lParam & 0xFFFF, 1) << "repeat count";
    EXPECT_EQ(downs[i].lParam & (LPARAM{1} << 30), 0) << "was up before";
  }
  const auto ups = messages_of(WM_KEYUP);
  // The first key-up belongs to Escape (27), the table's first entry, and bit 31 is set because
  // the key is being released.
  EXPECT_EQ(ups.front().wParam, 27u);
  EXPECT_NE(ups.front().lParam & (LPARAM{1} << 31), 0);
}

TEST_F(Input, f10_and_alt_combinations_are_system_keys) {
  ASSERT_EQ(run("xdotool key F10 alt+x"), 0);
  // F10 alone, and any key pressed while Alt is held, arrive as WM_SYSKEYDOWN. That makes three
  // here: F10, then Alt (VK_MENU), then X with context bit 29 set.
  ASSERT_TRUE(pump_until([&] { return messages_of(WM_SYSKEYDOWN).size() == 3; }));
  const auto downs = messages_of(WM_SYSKEYDOWN);
  EXPECT_EQ(downs[0].wParam, static_cast<WPARAM>(VK_F10));
  EXPECT_EQ(downs[1].wParam, static_cast<WPARAM>(VK_MENU));
  EXPECT_EQ(downs[2].wParam, static_cast<WPARAM>('X'));
  EXPECT_NE(downs[2].lParam & (LPARAM{1} << 29), 0) << "context code: Alt held";
  EXPECT_TRUE(messages_of(WM_KEYDOWN).empty());
  EXPECT_EQ(downs[0].hwnd, focused_.get());
}

TEST_F(Input, translate_message_types_characters) {
  ASSERT_EQ(run("xdotool key a shift+b Return"), 0);
  // TranslateMessage inside pump_until turns key-downs into WM_CHAR, so shift+b yields 'B' and
  // Return yields '\r'.
  ASSERT_TRUE(pump_until([&] { return messages_of(WM_CHAR).size() == 3; }));
  const auto chars = messages_of(WM_CHAR);
  EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>('a'));
  EXPECT_EQ(chars[1].wParam, static_cast<WPARAM>('B'));
  EXPECT_EQ(chars[2].wParam, static_cast<WPARAM>('\r'));
  // Each character follows its own key-down.
  std::vector<UINT> order;
  // Shift's own key-down types nothing, so it is left out; what remains should alternate key-down
  // and character.
  for (const Seen& s : seen())
    if (s.message == WM_CHAR || (s.message == WM_KEYDOWN && s.wParam != VK_SHIFT)) order.push_back(s.message);
  EXPECT_EQ(order, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYDOWN, WM_CHAR, WM_KEYDOWN, WM_CHAR}));
}

TEST_F(Input, every_key_of_a_long_burst_types_its_character) {
  // The whole burst waits in the queue before the first key-down is taken; each key-down
  // carries its own text however many wait behind it.
  std::string text;
  // 120 letters cycling a to z, so every letter repeats and a dropped or reordered one changes the
  // string.
  for (int i = 0; i < 120; ++i) text += static_cast<char>('a' + i % 26);
  ASSERT_EQ(run("xdotool type --delay 1 " + text), 0);
  // The limit is raised from the default five seconds to thirty for the long burst.
  ASSERT_TRUE(pump_until([&] { return messages_of(WM_KEYUP).size() == text.size(); }, std::chrono::seconds(30)));
  std::string typed;
  for (const Seen& s : messages_of(WM_CHAR)) typed += static_cast<char>(s.wParam);
  EXPECT_EQ(typed, text);
}

TEST_F(Input, key_state_follows_held_keys) {
  ASSERT_EQ(run("xdotool keydown shift"), 0);
  ASSERT_TRUE(pump_until([&] { return !messages_of(WM_KEYDOWN).empty(); }));
  // GetKeyState is negative while the key is down and non-negative once it is up.
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  ASSERT_EQ(run("xdotool keyup shift"), 0);
  ASSERT_TRUE(pump_until([&] { return !messages_of(WM_KEYUP).empty(); }));
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

TEST_F(Input, key_state_is_the_one_of_the_message_being_handled) {
  // xdotool ends before the loop reads anything, so every event of a line waits at once; the
  // key state seen while each key-down is handled must still be the one of its own moment.
  struct Case {
    const char* keys;
    WPARAM key;
    bool shift_held;
  };
  // "Left shift+Up" is checked twice, once per key: Left goes down before Shift (not held), and Up
  // goes down while Shift is held.
  for (const Case& c : {Case{"shift+Right", VK_RIGHT, true}, Case{"shift+a b", 'B', false},
                        Case{"Left shift+Up", VK_LEFT, false}, Case{"Left shift+Up", VK_UP, true}}) {
    SCOPED_TRACE(c.keys);
    seen().clear();
    ASSERT_EQ(run(std::string("xdotool key ") + c.keys), 0);
    const auto key_up = [&](WPARAM key) {
      return std::any_of(seen().begin(), seen().end(),
                         [key](const Seen& s) { return s.message == WM_KEYUP && s.wParam == key; });
    };
    // Both Shift's key-up and the checked key's key-up must arrive, so the whole line has been
    // handled before checking.
    ASSERT_TRUE(pump_until([&] { return key_up(VK_SHIFT) && key_up(c.key); }));
    const auto downs = messages_of(WM_KEYDOWN);
    const auto down = std::find_if(downs.begin(), downs.end(), [&](const Seen& s) { return s.wParam == c.key; });
    ASSERT_NE(down, downs.end());
    // shift_held was captured by recording_procedure while the key-down was being handled, so it
    // shows the state of that moment rather than the present one.
    EXPECT_EQ(down->shift_held, c.shift_held);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0) << "every key is up once the messages are handled";
  }
}

TEST_F(Input, wheel_goes_to_the_focused_window) {
  // Buttons 4 and 5 are wheel up and down; they must reach focused_ even though the pointer lies
  // over under_pointer_.
  ASSERT_EQ(run("xdotool click 4 click 5"), 0);
  ASSERT_TRUE(pump_until([&] { return messages_of(WM_MOUSEWHEEL).size() == 2; }));
  const auto wheels = messages_of(WM_MOUSEWHEEL);
  EXPECT_EQ(wheels[0].hwnd, focused_.get());
  // One notch is 120, positive for button 4 and negative for button 5.
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[0].wParam), 120);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[1].wParam), -120);
  EXPECT_EQ(LOWORD(wheels[0].wParam), 0) << "no key or button held";
  // The wheel's lParam carries screen coordinates, here the pointer position (250,150) set in
  // SetUp.
  EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(wheels[0].lParam)), 250) << "screen coordinates";
  EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(wheels[0].lParam)), 150);
  EXPECT_TRUE(messages_of(WM_LBUTTONDOWN).empty());
}

TEST_F(Input, wheel_with_control_held_reports_the_key) {
  // Ctrl stays down around the click, so the low word of wParam reports MK_CONTROL.
  ASSERT_EQ(run("xdotool keydown ctrl click 4 keyup ctrl"), 0);
  ASSERT_TRUE(pump_until([&] { return messages_of(WM_MOUSEWHEEL).size() == 1; }));
  EXPECT_EQ(LOWORD(messages_of(WM_MOUSEWHEEL)[0].wParam), MK_CONTROL);
}

TEST_F(Input, mouse_moves_and_buttons_go_to_the_window_under_the_pointer) {
  ASSERT_EQ(run("xdotool mousemove 220 130"), 0);
  ASSERT_TRUE(pump_until([&] { return !messages_of(WM_MOUSEMOVE).empty(); }));
  const Seen move = messages_of(WM_MOUSEMOVE).back();
  EXPECT_EQ(move.hwnd, under_pointer_.get());
  // Screen (220,130) minus the child's origin (200,100) gives client coordinates (20,30).
  EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(move.lParam)), 20) << "client coordinates";
  EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(move.lParam)), 30);
  ASSERT_EQ(run("xdotool click 1"), 0);
  ASSERT_TRUE(pump_until([&] { return !messages_of(WM_LBUTTONUP).empty(); }));
  const Seen down = messages_of(WM_LBUTTONDOWN).front();
  EXPECT_EQ(down.hwnd, under_pointer_.get());
  // While the button goes down wParam includes MK_LBUTTON; at the button-up no button is held, so
  // wParam is 0.
  EXPECT_EQ(down.wParam, static_cast<WPARAM>(MK_LBUTTON));
  EXPECT_EQ(messages_of(WM_LBUTTONUP).front().wParam, 0u);
}

TEST_F(Input, held_key_repeats_as_key_downs_without_key_ups) {
  // Holding Right for 1.2 s gives the X server's autorepeat time to send more key-downs before the
  // single key-up.
  ASSERT_EQ(run("xdotool keydown Right sleep 1.2 keyup Right"), 0);
  ASSERT_TRUE(pump_until([&] { return !messages_of(WM_KEYUP).empty(); }));
  const auto downs = messages_of(WM_KEYDOWN);
  // The server may not autorepeat, so with fewer than two key-downs the test is skipped rather
  // than failed.
  if (downs.size() < 2) GTEST_SKIP() << "the server did not repeat the key";
  EXPECT_EQ(messages_of(WM_KEYUP).size(), 1u);
  EXPECT_EQ(downs[0].lParam & (LPARAM{1} << 30), 0);
  EXPECT_NE(downs[1].lParam & (LPARAM{1} << 30), 0) << "a repeat: the key was down";
}

}  // namespace
