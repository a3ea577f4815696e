// key_isle and the key-down handlers: every command of the key table, keys without one,
// the help picture's places, the ends, and the limits of the view and the scale.
#include "tests/support/keyboard_layout.h"
#include "toolkit/screen.h"
#include "viewer_fixture.h"

#include <chrono>
#include <cmath>

namespace {

using viewer_test::ViewerTest;

class KeyboardTest : public ViewerTest {
 protected:
  // Setting IdleTicks to 1234 before each key makes a reset to 0 visible, so every check of
  // IdleTicks == 0 shows that the key reached key_isle.
  void Press(std::int16_t key) {
    form->IdleTicks = 1234;
    form->key_isle(key);
  }
};

// The five keys run one after another without resetting state, so a command on any of them would
// also show up in the checks of the keys after it.
TEST_F(KeyboardTest, KeysWithoutACommandOnlyRestartTheIdleCount) {
  for (const std::int16_t key : {std::int16_t{'A'}, std::int16_t{VK_SPACE}, std::int16_t{VK_F11},
                                 std::int16_t{VK_RETURN}, std::int16_t{VK_SHIFT}}) {
    SCOPED_TRACE(key);
    Press(key);
    EXPECT_EQ(form->IdleTicks, 0);
    // These are the fixture's starting values, which no key in the list may change: view 100,
    // scale 0.6, both angles 0 and the help picture hidden.
    EXPECT_EQ(form->FieldOfView, 100);
    EXPECT_EQ(form->ModelScale, 0.6f);
    EXPECT_EQ(form->AngleX, 0.0f);
    EXPECT_EQ(form->AngleY, 0.0f);
    EXPECT_FALSE(form->Picture2.Visible());
    EXPECT_EQ(frames(), 0);
  }
}

TEST_F(KeyboardTest, ArrowsTurnByOneDegreeWithOneFrameEach) {
  struct Turn {
    std::int16_t key;
    float x, y;
  };
  // Each row gives a key and the angles expected after one press from zero: Down adds 1 to AngleX,
  // Up subtracts 1, Right adds 1 to AngleY and Left subtracts 1.
  for (const Turn turn : {Turn{VK_DOWN, 1, 0}, Turn{VK_UP, -1, 0}, Turn{VK_RIGHT, 0, 1}, Turn{VK_LEFT, 0, -1}}) {
    SCOPED_TRACE(turn.key);
    form->AngleX = form->AngleY = 0;
    // Clears the recorded calls so that frames() counts only this press.
    wrapped::forget_records();
    Press(turn.key);
    EXPECT_EQ(form->AngleX, turn.x);
    EXPECT_EQ(form->AngleY, turn.y);
    EXPECT_EQ(form->IdleTicks, 0);
    EXPECT_EQ(frames(), 1);
  }
  // Starting from 7 and -3, the four presses cancel in pairs, which shows each arrow adds its step
  // to the current angle rather than setting it.
  form->AngleX = 7;
  form->AngleY = -3;
  Press(VK_LEFT);
  Press(VK_RIGHT);
  Press(VK_UP);
  Press(VK_DOWN);
  EXPECT_EQ(form->AngleX, 7.0f);
  EXPECT_EQ(form->AngleY, -3.0f);
}

// Keys typed on a Turkish keyboard come through the window toolkit to key_isle: every letter
// key restarts the idle script, those of the letters English has not (ğ, ü, ş, ı, ö, ç) too.
TEST_F(KeyboardTest, EveryTurkishLetterKeyRestartsTheIdleScript) {
  const test_support::KeyboardLayout turkish("tr");
  SetFocus(form->Picture1.hWnd());  // as Timer1 does on every tick
  toolkit::DoEvents();
  ASSERT_EQ(GetFocus(), form->Picture1.hWnd());
  // X key codes: ğ ü ş ı ö ç i a, then Shift with ğ.
  for (const char* key : {"34", "35", "47", "31", "59", "60", "48", "38", "50+34"}) {
    SCOPED_TRACE(key);
    form->IdleTicks = 1234;
    // Each string holds X key codes, with "+" joining keys pressed together; the key then arrives
    // later through the event loop.
    ASSERT_TRUE(test_support::press_keys(key));
    // The key is delivered asynchronously, so the loop pumps events for up to five seconds until
    // the count drops to 0; a timeout ends up as a failed expectation, not a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (form->IdleTicks != 0 && std::chrono::steady_clock::now() < deadline) toolkit::DoEvents();
    EXPECT_EQ(form->IdleTicks, 0);
  }
  // After all nine keys the view, the angle and the frame count are still untouched, so none of
  // these letters is mapped to a command.
  EXPECT_EQ(form->FieldOfView, 100);
  EXPECT_EQ(form->AngleY, 0.0f);
  EXPECT_EQ(frames(), 0) << "a key without a command draws nothing";
}

// Every one of the six key-down handlers, with any shift state, runs the same command.
TEST_F(KeyboardTest, AnyPictureBoxAndAnyShiftStateGiveTheSameCommand) {
  using Handler = void (*)(TForm1&, std::int16_t&, std::int16_t);
  // Each capture-less lambda converts to the plain Handler function pointer, which lets all six
  // handlers be looped over.
  const Handler handlers[] = {
      [](TForm1& f, std::int16_t& k, std::int16_t s) { f.Picture1_KeyDown(k, s); },
      [](TForm1& f, std::int16_t& k, std::int16_t s) { f.Picture2_KeyDown(k, s); },
      [](TForm1& f, std::int16_t& k, std::int16_t s) { f.Foto_Orta_Mesaj_KeyDown(k, s); },
      [](TForm1& f, std::int16_t& k, std::int16_t s) { f.Foto_Dusuk_Mesaj_KeyDown(k, s); },
      [](TForm1& f, std::int16_t& k, std::int16_t s) { f.Foto_Kucuk_KeyDown(k, s); },
      [](TForm1& f, std::int16_t& k, std::int16_t s) { f.Foto_Buyuk_KeyDown(k, s); }};
  // Six handlers times five shift states make 30 presses, and each adds 1 to AngleY, so the final
  // check expects 30.
  float expected = 0;
  for (const Handler handler : handlers) {
    // The shift values cover no modifier, each single modifier bit, and all three bits together.
    for (const std::int16_t shift : {0, 1, 2, 4, 7}) {
      form->IdleTicks = 99;
      // The key is passed by reference and made fresh for each call, so the check below can see
      // whether the handler wrote to it.
      std::int16_t key = VK_RIGHT;
      handler(*form, key, shift);
      expected += 1;
      EXPECT_EQ(form->AngleY, expected);
      EXPECT_EQ(form->IdleTicks, 0);
      EXPECT_EQ(key, VK_RIGHT);  // the key code is read, never changed
    }
  }
}

struct HelpPlace {
  double form_width, form_height;
  double left, top;
};

class HelpPictureTest : public KeyboardTest, public ::testing::WithParamInterface<HelpPlace> {
 protected:
  // Moves the form back to full screen so that tests run after a parameterised one start from the
  // default size.
  void TearDown() override {
    form->Move(0, 0, toolkit::Screen.Width(), toolkit::Screen.Height());
    toolkit::DoEvents();
  }
};

// Centred on the form, outer size 650 x 290; an odd width hands over a half pixel.
TEST_P(HelpPictureTest, F1AndEscPlaceTheHelpPictureCentred) {
  const HelpPlace& place = GetParam();
  // Move takes twips, so the pixel size is multiplied by TwipsPerPixelX; ScaleWidth is then read
  // back in pixels to confirm the resize took effect.
  const double twips = toolkit::Screen.TwipsPerPixelX();
  form->Move(0, 0, place.form_width * twips, place.form_height * twips);
  toolkit::DoEvents();
  ASSERT_EQ(form->ScaleWidth(), place.form_width);
  wrapped::forget_records();
  // F1 is pressed twice, to show that showing the picture again keeps its place; before Esc the
  // picture is hidden, because Esc shows it only in that state.
  for (const std::int16_t key : {std::int16_t{VK_F1}, std::int16_t{VK_F1}, std::int16_t{VK_ESCAPE}}) {
    if (key == VK_ESCAPE) form->Picture2.Visible(false);
    Press(key);
    EXPECT_EQ(form->Picture2.Left(), place.left);
    EXPECT_EQ(form->Picture2.Top(), place.top);
    EXPECT_EQ(form->Picture2.Width(), 650);
    EXPECT_EQ(form->Picture2.Height(), 290);
    EXPECT_TRUE(form->Picture2.Visible());
  }
  // Placing and showing the help picture draws no frame.
  EXPECT_EQ(frames(), 0);
}

// Left is (width - 650) / 2 and Top is (height - 290) / 2: 1024 x 768 gives 187, 239 and 800 x 600
// gives 75, 155; 801 gives 151 / 2 = 75.5.
INSTANTIATE_TEST_SUITE_P(Forms, HelpPictureTest,
                         ::testing::Values(HelpPlace{1024, 768, 187, 239}, HelpPlace{800, 600, 75, 155},
                                           HelpPlace{801, 600, 75.5, 155}));

TEST_F(KeyboardTest, F9HidesTheHelpPictureAndEscThenShowsIt) {
  Press(VK_F1);
  // The second F9 leaves the picture hidden, so F9 only hides and does not toggle.
  Press(VK_F9);
  EXPECT_FALSE(form->Picture2.Visible());
  Press(VK_F9);
  EXPECT_FALSE(form->Picture2.Visible());
  Press(VK_ESCAPE);
  EXPECT_TRUE(form->Picture2.Visible());
  EXPECT_EQ(frames(), 0);
}

TEST_F(KeyboardTest, F2GivesTheWidestViewAndTheSmallestModel) {
  form->FieldOfView = 70;
  form->ModelScale = 3;
  Press(VK_F2);
  EXPECT_EQ(form->FieldOfView, 120);
  // This is the same lowest scale that End reaches at its limit further down; F2 draws two frames,
  // as the page keys do.
  EXPECT_EQ(static_cast<double>(form->ModelScale), 0.0032099999953061342);
  EXPECT_EQ(frames(), 2);
}

struct ViewStep {
  std::int16_t key;
  std::int32_t before, after;
};

class ViewStepTest : public KeyboardTest, public ::testing::WithParamInterface<ViewStep> {};

TEST_P(ViewStepTest, PageKeysStepThreeDegreesWithinTheLimits) {
  const ViewStep& step = GetParam();
  form->FieldOfView = step.before;
  Press(step.key);
  EXPECT_EQ(form->FieldOfView, step.after);
  // Two frames are drawn per page key, as F2 also does.
  EXPECT_EQ(frames(), 2);  // also when the limit left it unchanged
  // An eye already within its limit stays at 0, 0, 18 after a page key.
  EXPECT_EQ(form->EyeX, 0.0f);
  EXPECT_EQ(form->EyeY, 0.0f);
  EXPECT_EQ(form->EyeZ, 18.0f);
}

// A step of 3 from 100 in each direction, and the clamp cases: 118 and 119 both stop at 120, and
// 62 and 61 stop at 60, rather than the step being refused.
INSTANTIATE_TEST_SUITE_P(Limits, ViewStepTest,
                         ::testing::Values(ViewStep{VK_NEXT, 100, 103}, ViewStep{VK_NEXT, 118, 120},
                                           ViewStep{VK_NEXT, 119, 120}, ViewStep{VK_NEXT, 120, 120},
                                           ViewStep{VK_PRIOR, 100, 97}, ViewStep{VK_PRIOR, 62, 60},
                                           ViewStep{VK_PRIOR, 61, 60}, ViewStep{VK_PRIOR, 60, 60}));

// Page Down pulls EyeX from 5000 to 4500 and leaves EyeY at -5000; Page Up then brings EyeY to
// -4500.
TEST_F(KeyboardTest, PageKeysHoldAFarEyeWithinTheLimit) {
  form->EyeX = 5000;
  form->EyeY = -5000;
  Press(VK_NEXT);
  EXPECT_EQ(form->EyeX, 4500.0f);
  EXPECT_EQ(form->EyeY, -5000.0f);
  Press(VK_PRIOR);
  EXPECT_EQ(form->EyeY, -4500.0f);
  // Puts the eye back so that later tests start from the default.
  form->EyeX = form->EyeY = 0;
}

TEST_F(KeyboardTest, HomeAndEndScaleByATenthUpToTheSinglePrecisionLimits) {
  Press(VK_HOME);
  // Home multiplies by 1.1 in single precision: 0.6f becomes 0.66000003; End multiplies by 0.9 and
  // gives 0.54000002.
  EXPECT_EQ(static_cast<double>(form->ModelScale), 0.6600000262260437);
  EXPECT_EQ(frames(), 1);
  form->ModelScale = 0.6f;
  Press(VK_END);
  EXPECT_EQ(static_cast<double>(form->ModelScale), 0.5400000214576721);

  form->ModelScale = 0.6f;
  // Twenty-nine presses give about 0.6 x 15.86 = 9.52, still under the cap; the thirtieth would
  // give about 10.47 and is clamped to 9.99999f.
  for (int i = 0; i < 29; ++i) Press(VK_HOME);
  EXPECT_LT(form->ModelScale, 9.99999f);
  Press(VK_HOME);
  EXPECT_EQ(static_cast<double>(form->ModelScale), 9.999990463256836);
  wrapped::forget_records();
  Press(VK_HOME);
  EXPECT_EQ(static_cast<double>(form->ModelScale), 9.999990463256836);
  // A press that the cap leaves without effect still redraws one frame.
  EXPECT_EQ(frames(), 1);  // still redrawn

  form->ModelScale = 0.6f;
  // Forty-nine presses give about 0.6 x 0.00573 = 0.00344; the fiftieth would give about 0.00309
  // and is clamped to the lower limit.
  for (int i = 0; i < 49; ++i) Press(VK_END);
  EXPECT_GT(form->ModelScale, 0.00321f);
  Press(VK_END);
  EXPECT_EQ(static_cast<double>(form->ModelScale), 0.0032099999953061342);
  Press(VK_END);
  EXPECT_EQ(static_cast<double>(form->ModelScale), 0.0032099999953061342);
}

using KeyboardDeathTest = KeyboardTest;

// The orderly stop: the hook's previous procedure written back, the cursor shown, the end.
constexpr const char* kOrderlyStop = "^SetWindowLongPtrA\\(GWLP_WNDPROC\\)\nShowCursor\\(1\\)\n$";

TEST_F(KeyboardDeathTest, F10Ends) {
  // With echo set, the wrapped calls appear on stderr; the pattern must match the whole of stderr,
  // so "still running" would fail the test unless F10 ended the process inside Press.
  EXPECT_EXIT(
      {
        wrapped::calls().echo = true;
        Press(VK_F10);
        std::fprintf(stderr, "still running\n");
      },
      ::testing::ExitedWithCode(0), kOrderlyStop);
}

TEST_F(KeyboardDeathTest, EscTwiceShowsTheHelpPictureThenEnds) {
  // The first Esc shows the hidden picture; echo is switched on only after it, so the expected
  // stderr holds only the second Esc's calls, and either fprintf would break the match.
  EXPECT_EXIT(
      {
        Press(VK_ESCAPE);
        if (!form->Picture2.Visible()) std::fprintf(stderr, "help picture hidden\n");
        wrapped::calls().echo = true;
        Press(VK_ESCAPE);
        std::fprintf(stderr, "still running\n");
      },
      ::testing::ExitedWithCode(0), kOrderlyStop);
}

}  // namespace
