// The tick of Timer1, driven directly: the script's rows at their bounds, the clamps, the
// loop from 3500 back to 300, input during the script, and the active-window watch.
#include "viewer_fixture.h"

namespace {

using viewer_test::FieldOfViewOf;
using viewer_test::ViewerTest;

class IdleScriptTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    // The watch sees the same window on every tick.
    wrapped::calls().active_window = form->hWnd();
    GLdeklarace::FirstActiveWindow = form->hWnd();
  }

  // One tick with t = previous + 1.
  void TickAt(int t) {
    form->IdleTicks = static_cast<std::int16_t>(t - 1);
    wrapped::forget_records();
    form->Timer1_Timer();
  }
};

struct TickCase {
  int t;
  std::int32_t view_before;
  std::int32_t view_after;
  double angle_x_step;  // summed steps, added one at a time to 0 in double, stored as float
  std::vector<double> angle_y_steps;
  int frames;
  std::int16_t count_after;
};

class ScriptRowTest : public IdleScriptTest, public ::testing::WithParamInterface<TickCase> {};

TEST_P(ScriptRowTest, RowsRunInOrderWithTheirRedraws) {
  const TickCase& c = GetParam();
  form->FieldOfView = c.view_before;
  form->AngleX = 0;
  form->AngleY = 0;
  TickAt(c.t);
  EXPECT_EQ(form->FieldOfView, c.view_after);
  EXPECT_EQ(form->AngleX, static_cast<float>(c.angle_x_step));
  float angle_y = 0;
  for (const double step : c.angle_y_steps) angle_y = static_cast<float>(static_cast<double>(angle_y) + step);
  EXPECT_EQ(form->AngleY, angle_y);
  EXPECT_EQ(frames(), c.frames);
  EXPECT_EQ(form->IdleTicks, c.count_after);
}

INSTANTIATE_TEST_SUITE_P(
    Ticks, ScriptRowTest,
    ::testing::Values(
        TickCase{249, 100, 100, 0, {}, 0, 249},
        TickCase{250, 100, 101, 0, {}, 2, 250},
        TickCase{275, 100, 100, 0, {}, 4, 275},         // +1 then -1, two full redraws
        TickCase{275, 120, 119, 0, {}, 4, 275},         // capped at 120, then -1
        TickCase{260, 120, 120, 0, {}, 2, 260},         // at 120 row 1 still redraws
        TickCase{290, 60, 60, 0, {}, 2, 290},           // at 60 row 2 still redraws
        TickCase{300, 100, 99, 0, {-0.2}, 3, 300},      // first pass: zoom step, then the turn
        TickCase{301, 100, 100, 0, {-0.2}, 1, 301},
        TickCase{600, 100, 100, -0.2, {-0.2}, 2, 600},  // row 3, then row 4
        TickCase{1200, 100, 100, 0, {0.1, 0.1}, 2, 1200},
        TickCase{2400, 100, 100, 0.4, {0.2}, 2, 2400},
        TickCase{3500, 100, 100, 0, {0.4}, 1, 300}),
    [](const auto& info) {
      return "t" + std::to_string(info.param.t) + "_view" + std::to_string(info.param.view_before);
    });

TEST_F(IdleScriptTest, AfterTheLoopTheNextTickCounts301AndOnlyTurns) {
  form->FieldOfView = 100;
  TickAt(3500);
  ASSERT_EQ(form->IdleTicks, 300);
  const float angle_y = form->AngleY;
  wrapped::forget_records();
  form->Timer1_Timer();
  EXPECT_EQ(form->IdleTicks, 301);
  EXPECT_EQ(form->FieldOfView, 100);
  EXPECT_EQ(form->AngleY, static_cast<float>(static_cast<double>(angle_y) - 0.2));
  EXPECT_EQ(frames(), 1);
}

TEST_F(IdleScriptTest, OpeningZoomFrom100PeaksAt269AndEndsAt94) {
  form->IdleTicks = 0;
  for (int t = 1; t <= 268; ++t) form->Timer1_Timer();
  EXPECT_EQ(form->FieldOfView, 119);
  form->Timer1_Timer();
  EXPECT_EQ(form->FieldOfView, 120);
  for (int t = 270; t <= 299; ++t) form->Timer1_Timer();
  EXPECT_EQ(form->FieldOfView, 95);
  form->Timer1_Timer();
  EXPECT_EQ(form->FieldOfView, 94);
  EXPECT_EQ(form->IdleTicks, 300);
}

TEST_F(IdleScriptTest, PassesTurnByTheScriptsNetAngles) {
  // Thousands of redraws: on a drawing surface of 8 x 8 pixels they cost little.
  form->Picture1.Width(8);
  form->Picture1.Height(8);
  form->Pohled();
  form->IdleTicks = 249;
  for (int t = 250; t <= 3500; ++t) form->Timer1_Timer();
  EXPECT_EQ(form->IdleTicks, 300);
  EXPECT_NEAR(form->AngleX, 49.9, 0.01);
  EXPECT_NEAR(form->AngleY, 300.6, 0.01);
  const float x = form->AngleX, y = form->AngleY;
  for (int t = 301; t <= 3500; ++t) form->Timer1_Timer();
  EXPECT_NEAR(form->AngleX - x, 49.9, 0.01);
  EXPECT_NEAR(form->AngleY - y, 300.8, 0.01);
  EXPECT_EQ(form->FieldOfView, 94);  // the opening zoom belongs to the first pass only
  form->Picture1.Width(form->ScaleWidth());
  form->Picture1.Height(form->ScaleHeight());
}

TEST_F(IdleScriptTest, WheelDuringTheOpeningZoomLeavesTheCountAndIsSteppedFrom) {
  form->IdleTicks = 249;
  for (int t = 250; t <= 255; ++t) form->Timer1_Timer();
  ASSERT_EQ(form->FieldOfView, 106);
  SendMessageA(form->Picture1.hWnd(), WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<DWORD>(120) << 16), 0);
  EXPECT_EQ(form->FieldOfView, 102);
  EXPECT_EQ(form->IdleTicks, 255);
  form->Timer1_Timer();
  EXPECT_EQ(form->FieldOfView, 103);
  EXPECT_EQ(form->IdleTicks, 256);
}

TEST_F(IdleScriptTest, KeyAt2000RestartsTheScript) {
  form->IdleTicks = 2000;
  std::int16_t key = 'A';
  form->key_isle(key);
  EXPECT_EQ(form->IdleTicks, 0);
  form->Timer1_Timer();
  EXPECT_EQ(form->IdleTicks, 1);
  for (int t = 2; t <= 249; ++t) form->Timer1_Timer();
  EXPECT_EQ(form->FieldOfView, 100);
  form->Timer1_Timer();
  EXPECT_EQ(form->FieldOfView, 101);
}

TEST_F(IdleScriptTest, EveryTickFocusesPicture1) {
  form->Picture2.Visible(true);
  form->Picture2.SetFocus();
  toolkit::DoEvents();
  TickAt(10);
  toolkit::DoEvents();
  EXPECT_EQ(GetFocus(), form->Picture1.hWnd());
  form->Picture2.Visible(false);
}

TEST_F(IdleScriptTest, WatchStoresTheFirstWindowOnlyOnceItIsAnswered) {
  GLdeklarace::FirstActiveWindow = nullptr;
  wrapped::calls().active_window = nullptr;
  TickAt(250);
  EXPECT_EQ(GLdeklarace::FirstActiveWindow, nullptr);  // nothing stored, nothing ended
  EXPECT_EQ(form->FieldOfView, 101);                   // the tick's steps still ran
  wrapped::calls().active_window = form->hWnd();
  TickAt(10);
  EXPECT_EQ(GLdeklarace::FirstActiveWindow, form->hWnd());
  TickAt(11);  // the same answer changes nothing
  EXPECT_EQ(GLdeklarace::FirstActiveWindow, form->hWnd());
}

using IdleScriptDeathTest = IdleScriptTest;

// A changed answer, or 0, ends the process before the tick's steps (t = 250 would redraw),
// without removing the hook or showing the cursor.
TEST_F(IdleScriptDeathTest, ChangedActiveWindowEndsAtOnce) {
  for (const HWND answer : {static_cast<HWND>(nullptr), form->Picture1.hWnd()}) {
    EXPECT_EXIT(
        {
          wrapped::calls().active_window = answer;
          wrapped::calls().forbid_stop_steps = true;
          TickAt(250);
          std::fprintf(stderr, "still running\n");
        },
        ::testing::ExitedWithCode(0), "^$");
  }
}

}  // namespace
