// Keys and the mouse on picture boxes: key-down with the shift state (typed with xdotool),
// key preview at form level, mouse-move coordinates in the box's own scale.
#include "forms_test_support.h"
#include "recording_form.h"
#include "toolkit/picture_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace forms_test {
namespace {

// One KeyDown event as the boxes report it: the key code and the shift mask that came with it.
struct Key {
  int code;
  int shift;
};

// One MouseMove event: the button mask, the shift mask, and the point in the receiving box's own
// scale.
struct PointerMove {
  int button;
  int shift;
  float x;
  float y;
};

// Two picture boxes on a pixel-scaled form. Key-downs from either box go into one list, while
// moves are kept per box so each scale can be checked apart. Form-level key previews go into a
// list of their own.
class InputForm : public RecordingForm {
 public:
  // The settings are built in a lambda that runs at once, because RecordingForm takes them in the
  // member initializer, before the constructor body can run.
  explicit InputForm(EventLog& log, bool preview = false)
      : RecordingForm([preview] {
          toolkit::FormSettings settings = plain_form(40, 40, 300, 200);
          settings.scale_mode = toolkit::ScaleMode::Pixels;
          settings.key_preview = preview;
          return settings;
        }(),
                      log) {
    // Both boxes share one handler, so keys holds whatever the focused box received, in arrival
    // order.
    for (toolkit::PictureBox* box : {&in_pixels, &in_twips}) {
      box->KeyDown = [this](std::int16_t& KeyCode, std::int16_t Shift) { keys.push_back({KeyCode, Shift}); };
    }
    in_pixels.MouseMove = [this](std::int16_t Button, std::int16_t Shift, float X, float Y) {
      pixel_moves.push_back({Button, Shift, X, Y});
    };
    in_twips.MouseMove = [this](std::int16_t Button, std::int16_t Shift, float X, float Y) {
      twip_moves.push_back({Button, Shift, X, Y});
    };
  }
  // Design places are twips, 15 to a pixel, so this box's window sits at 20, 30 pixels on the form
  // and is 100 by 80 pixels. The mouse tests offset their points by these numbers.
  toolkit::PictureBox in_pixels{*this, {.border = toolkit::BoxBorder::FixedSingle,
                                        .scale_mode = toolkit::ScaleMode::Pixels,
                                        .left = 20 * 15,
                                        .top = 30 * 15,
                                        .width = 100 * 15,
                                        .height = 80 * 15}};
  // This box has no border and sits at 150, 30 pixels. Its twips scale makes a move 7 pixels in
  // arrive as 105.
  toolkit::PictureBox in_twips{*this, {.border = toolkit::BoxBorder::None,
                                       .scale_mode = toolkit::ScaleMode::Twips,
                                       .left = 150 * 15,
                                       .top = 30 * 15,
                                       .width = 100 * 15,
                                       .height = 80 * 15}};
  std::vector<Key> keys;
  std::vector<PointerMove> pixel_moves;
  std::vector<PointerMove> twip_moves;
  // Filled only by Form_KeyDown. On a form made without preview it stays empty, which the KeyDown
  // test checks.
  std::vector<int> previewed;

 protected:
  // Zeroing KeyCode for F2 keeps F2 from the focused box. In the preview test both F2 and F3 are
  // previewed, but keys gets only F3.
  void Form_KeyDown(std::int16_t& KeyCode, std::int16_t) override {
    previewed.push_back(KeyCode);
    if (KeyCode == VK_F2) KeyCode = 0;
  }
};

// Shift masks add up: shift 1, ctrl 2, alt 4. So "ctrl shift" expects 3.
struct KeyCase {
  const char* held;  // xdotool names of the modifier keys held down, blank separated
  const char* key;   // xdotool name of the key pressed while they are held
  int code;
  int shift;
};

class KeyDown : public ::testing::TestWithParam<KeyCase> {};

// The modifiers go down and up in xdotool runs of their own, with the loop running in
// between, as when a person holds them.
TEST_P(KeyDown, FocusedBoxGetsTheKeyCodeAndShiftState) {
  const KeyCase& c = GetParam();
  EventLog log;
  InputForm form(log);
  form.Show();
  // The box must hold the native focus before typing, because xdotool delivers keys to whatever
  // window has the focus. The assert stops the case early instead of letting a lost key look like
  // a wrong code.
  form.in_pixels.SetFocus();
  pump_for(30ms);
  ASSERT_EQ(GetFocus(), form.in_pixels.hWnd());
  const std::string held = c.held;
  // A blank held string means a plain key, and no keydown run is sent for it.
  if (!held.empty()) {
    ASSERT_TRUE(xdotool("keydown " + held));
  }
  pump_for(30ms);
  ASSERT_TRUE(xdotool(std::string("key ") + c.key));
  // Held modifiers can reach the box as key-downs of their own, so the wait and the check look for
  // the pressed key's code rather than for the first entry.
  const auto is_the_key = [&c](const Key& key) { return key.code == c.code; };
  ASSERT_TRUE(pump_until([&form, &is_the_key] { return std::ranges::any_of(form.keys, is_the_key); })) << c.key;
  if (!held.empty()) {
    // Modifiers are released only after the key has been recorded, so they are still down when the
    // key's shift state is taken.
    ASSERT_TRUE(xdotool("keyup " + held));
  }
  pump_for(30ms);
  // The find cannot come back empty, because the pump_until above already saw a matching entry.
  EXPECT_EQ(std::ranges::find_if(form.keys, is_the_key)->shift, c.shift) << c.held << " " << c.key;
  EXPECT_TRUE(form.previewed.empty()) << "no key preview on this form";
}

INSTANTIATE_TEST_SUITE_P(Typed, KeyDown,
                         ::testing::Values(KeyCase{"", "F1", VK_F1, 0}, KeyCase{"", "F10", VK_F10, 0},
                                           KeyCase{"shift", "F1", VK_F1, 1}, KeyCase{"ctrl", "Left", VK_LEFT, 2},
                                           KeyCase{"alt", "F9", VK_F9, 4},
                                           KeyCase{"ctrl shift", "Prior", VK_PRIOR, 3}));

// Focus is in the twips box here, which shows the preview is not tied to one particular control.
TEST(KeyPreview, FormSeesKeysFirstAndCanKeepThemFromTheControl) {
  EventLog log;
  InputForm form(log, /*preview=*/true);
  form.Show();
  form.in_twips.SetFocus();
  pump_for(30ms);
  // F2 and F3 go in one xdotool run, so they arrive back to back.
  ASSERT_TRUE(xdotool("key F2 key F3"));
  ASSERT_TRUE(pump_until([&form] { return form.previewed.size() >= 2; }));
  // The extra pump gives a stray F2 time to reach the box before the count of keys is checked.
  pump_for(30ms);
  EXPECT_EQ(form.previewed, (std::vector<int>{VK_F2, VK_F3}));
  ASSERT_EQ(form.keys.size(), 1u);
  EXPECT_EQ(form.keys[0].code, VK_F3);
}

// At Show the focus goes to in_pixels, the first declared box. Focus then moves to in_twips,
// another client takes the focus, and the form window gets it back. The toolkit must return the
// focus to in_twips, the control that last held it.
TEST(Focus, FirstControlGetsTheFocusAtShowAndTheLastOneGetsItBackFromAnotherProgram) {
  EventLog log;
  InputForm form(log);
  form.Show();
  pump_for(30ms);
  EXPECT_EQ(GetFocus(), form.in_pixels.hWnd()) << "the first visible control in tab order";
  form.in_twips.SetFocus();
  ForeignClient other;
  const HWND foreign = other.make_window(600, 400, 100, 100);
  other.focus(foreign);
  // GetFocus is null once the focus sits in another program's window.
  ASSERT_TRUE(pump_until([] { return GetFocus() == nullptr; }));
  pump_for(150ms);  // the program hears that it lost the focus
  other.focus(form.hWnd());
  EXPECT_TRUE(pump_until([&form] { return GetFocus() == form.in_twips.hWnd(); }));
  // The one Activate is the one from Show; returning from the other program adds no event.
  EXPECT_EQ(log.back(), "Activate") << "coming back from another program raises no event";
  EXPECT_EQ(std::ranges::count(log, "Activate"), 1);
}

TEST(Focus, HiddenBoxDoesNotTakeTheFocus) {
  EventLog log;
  InputForm form(log);
  form.Show();
  form.in_twips.SetFocus();
  // in_pixels is hidden before SetFocus, so the call must leave the focus on in_twips.
  form.in_pixels.Visible(false);
  form.in_pixels.SetFocus();
  EXPECT_EQ(GetFocus(), form.in_twips.hWnd());
}

TEST(MouseMove, CoordinatesAreInTheBoxsOwnScaleFromTheInside) {
  EventLog log;
  InputForm form(log);
  form.Show();
  pump_for(30ms);
  const POINT origin = screen_origin(form.hWnd());
  // The pointer first goes to 5, 5, outside both boxes, so the next step is a real motion into the
  // bordered box.
  ASSERT_TRUE(xdotool("mousemove " + std::to_string(origin.x + 5) + " " + std::to_string(origin.y + 5)));
  pump_for(30ms);
  // 11, 6 into the window of the bordered box: 10, 5 into its inside.
  ASSERT_TRUE(xdotool("mousemove " + std::to_string(origin.x + 20 + 11) + " " + std::to_string(origin.y + 30 + 6)));
  ASSERT_TRUE(pump_until([&form] { return !form.pixel_moves.empty(); }));
  EXPECT_FLOAT_EQ(form.pixel_moves.back().x, 10);
  EXPECT_FLOAT_EQ(form.pixel_moves.back().y, 5);
  EXPECT_EQ(form.pixel_moves.back().button, 0);
  EXPECT_EQ(form.pixel_moves.back().shift, 0);
  // The twips box has no border: 7, 9 pixels into it reach the handler as 105, 135.
  ASSERT_TRUE(xdotool("mousemove " + std::to_string(origin.x + 150 + 7) + " " + std::to_string(origin.y + 30 + 9)));
  ASSERT_TRUE(pump_until([&form] { return !form.twip_moves.empty(); }));
  EXPECT_FLOAT_EQ(form.twip_moves.back().x, 7 * 15);
  EXPECT_FLOAT_EQ(form.twip_moves.back().y, 9 * 15);
}

TEST(MouseMove, ButtonsAndShiftStateComeWithTheMove) {
  EventLog log;
  InputForm form(log);
  form.Show();
  pump_for(30ms);
  const POINT origin = screen_origin(form.hWnd());
  const std::string x = std::to_string(origin.x + 40);
  const std::string y = std::to_string(origin.y + 60);
  // All in one run: the pointer moves to 40, 60, which is 20, 30 into the bordered box, then shift
  // and button 1 go down, the pointer moves 3 pixels, and both are released.
  ASSERT_TRUE(xdotool("mousemove " + x + " " + y + " keydown shift mousedown 1 mousemove_relative 3 0 "
                      "mouseup 1 keyup shift"));
  ASSERT_TRUE(pump_until([&form] {
    return std::ranges::any_of(form.pixel_moves, [](const PointerMove& m) { return m.button == 1; });
  }));
  // Moves from before the button went down carry button 0, so the check takes the first move that
  // had button 1 pressed.
  const auto pressed = std::ranges::find_if(form.pixel_moves, [](const PointerMove& m) { return m.button == 1; });
  EXPECT_EQ(pressed->shift, 1);
}

}  // namespace
}  // namespace forms_test
