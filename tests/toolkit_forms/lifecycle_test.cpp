// Form lifecycle: the order of load, resize and activate events, no resize while the load
// event runs, unload with and without Cancel, close requests from another X client,
// activation between the program's forms and to another program, timers from load to unload.
#include "forms_test_support.h"
#include "recording_form.h"
#include "toolkit/runtime_error.h"
#include "toolkit/screen.h"
#include "toolkit/picture_box.h"
#include "toolkit/timer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace forms_test {
namespace {

using ::testing::ElementsAre;

TEST(FormLifecycle, ShowLoadsThenResizesThenActivatesEvenWhenTheLoadChangedTheSize) {
  EventLog log;
  RecordingForm form(plain_form(), log);
  // The load collapses the size to zero and then sets 400 by 250 pixels. Show must still give
  // exactly one Resize after the load, taken at the final size.
  form.on_load = [&form] {
    form.Height(0);
    form.Width(0);
    form.Move(0, 0, 400 * 15, 250 * 15);
  };
  form.Show();
  EXPECT_THAT(log, ElementsAre("Load", "Resize", "Activate"));
  EXPECT_TRUE(form.Visible());
  EXPECT_DOUBLE_EQ(form.ScaleWidth(), 400 * 15);
  EXPECT_DOUBLE_EQ(form.ScaleHeight(), 250 * 15);
  pump_for(100ms);
  // The zero sizes from the load must not turn up as late Resize events from the loop.
  EXPECT_THAT(log, ElementsAre("Load", "Resize", "Activate")) << "nothing more comes from the loop";
}

TEST(FormLifecycle, LoadMakesTheWindowHiddenAndRunsOnlyTheLoadEvent) {
  EventLog log;
  RecordingForm form(plain_form(), log);
  // Load makes the window but leaves it hidden. The caption is the one plain_form sets.
  form.Load();
  EXPECT_THAT(log, ElementsAre("Load"));
  EXPECT_TRUE(form.Loaded());
  EXPECT_FALSE(form.Visible());
  EXPECT_TRUE(IsWindow(form.hWnd()));
  char caption[64] = {};
  GetWindowTextA(form.hWnd(), caption, sizeof caption);
  EXPECT_STREQ(caption, "toolkit forms test");
}

TEST(FormLifecycle, AskingForTheWindowLoadsTheForm) {
  EventLog log;
  RecordingForm form(plain_form(), log);
  // Loaded() is read before the hWnd() call, which is what loads the form.
  EXPECT_FALSE(form.Loaded());
  EXPECT_NE(form.hWnd(), nullptr);
  EXPECT_THAT(log, ElementsAre("Load"));
}

TEST(FormLifecycle, ResizeComesOnceForEachChangeOfSizeWhileShown) {
  EventLog log;
  RecordingForm form(plain_form(), log);
  form.Show();
  log.clear();
  // After log.clear only the width change is logged. Setting the same width again or changing Left
  // adds nothing.
  form.Width(320 * 15);
  EXPECT_THAT(log, ElementsAre("Resize"));
  form.Width(320 * 15);
  form.Left(50 * 15);
  EXPECT_THAT(log, ElementsAre("Resize")) << "neither the same size nor a move is a resize";
  // Move changes both place and size, and this gives exactly one more Resize.
  form.Move(60 * 15, 60 * 15, 200 * 15, 100 * 15);
  EXPECT_THAT(log, ElementsAre("Resize", "Resize"));
  EXPECT_DOUBLE_EQ(form.Left(), 60 * 15);
  EXPECT_DOUBLE_EQ(form.Width(), 200 * 15);
}

TEST(FormLifecycle, PlaceAndSizeAreTwipsWithTheFractionOfAPixelDropped) {
  EventLog log;
  RecordingForm form(plain_form(), log);
  // Twips are divided by 15 and the fraction is dropped: 1507.5 gives 100.5 and then 100, and
  // 1492.5 gives 99.5 and then 99. Rounding would have given 101 and 100.
  form.Move(1507.5, 1492.5, 3007.5, 2992.5);  // 100.5, 99.5, 200.5, 199.5 pixels
  RECT outer{};
  GetWindowRect(form.hWnd(), &outer);
  EXPECT_EQ(outer.left, 100);
  EXPECT_EQ(outer.top, 99);
  EXPECT_EQ(outer.right - outer.left, 200);
  EXPECT_EQ(outer.bottom - outer.top, 199);
}

TEST(FormLifecycle, UnloadWithCancelKeepsTheFormLoaded) {
  EventLog log;
  RecordingForm form(plain_form(), log);
  form.Show();
  const HWND window = form.hWnd();
  // Any nonzero cancel value keeps the form loaded. Each Unload call still logs an Unload,
  // cancelled or not, so the log ends with two.
  form.cancel_unload = 1;
  form.Unload();
  EXPECT_TRUE(form.Loaded());
  EXPECT_TRUE(IsWindow(window));
  form.cancel_unload = 0;
  form.Unload();
  EXPECT_FALSE(form.Loaded());
  EXPECT_FALSE(IsWindow(window));
  EXPECT_THAT(log, ElementsAre("Load", "Resize", "Activate", "Unload", "Unload"));
}

TEST(FormLifecycle, CloseRequestFromAnotherClientRunsTheUnload) {
  EventLog log;
  RecordingForm form(plain_form(), log);
  form.Show();
  ForeignClient other;
  // The close request comes from another X client and is handled by the loop, so the test waits
  // for the unload instead of expecting it at once.
  other.send_close(form.hWnd());
  ASSERT_TRUE(pump_until([&form] { return !form.Loaded(); }));
  EXPECT_EQ(log.back(), "Unload");
}

TEST(FormLifecycle, CancelledCloseRequestLeavesTheWindowShowing) {
  EventLog log;
  RecordingForm form(plain_form(), log);
  form.Show();
  // A negative value cancels too. The extra pump shows the window is not hidden or destroyed later
  // on.
  form.cancel_unload = -1;
  ForeignClient other;
  other.send_close(form.hWnd());
  ASSERT_TRUE(pump_until([&log] { return log.back() == "Unload"; }));
  pump_for(50ms);
  EXPECT_TRUE(form.Loaded());
  EXPECT_TRUE(form.Visible());
}

TEST(FormLifecycle, DeactivateComesOnlyWhenAnotherFormOfTheProgramIsActivated) {
  EventLog log;
  RecordingForm first(plain_form(20, 20), log, "A");
  RecordingForm second(plain_form(400, 20), log, "B");
  first.Show();
  second.Show();
  // Showing B deactivates A before B activates.
  EXPECT_THAT(log, ElementsAre("A:Load", "A:Resize", "A:Activate", "B:Load", "B:Resize", "A:Deactivate",
                               "B:Activate"));
  log.clear();
  ForeignClient other;
  const HWND foreign = other.make_window(600, 400, 100, 100);
  other.focus(foreign);
  // Focus moves to another program and then back to B, the form that was last active. Neither
  // change logs anything; only a change between the program's own forms does, as from B to A
  // below.
  pump_for(150ms);
  EXPECT_TRUE(log.empty()) << "activation passing to another program is no deactivation";
  other.focus(second.hWnd());
  pump_for(150ms);
  EXPECT_TRUE(log.empty()) << "coming back from another program is no activation";
  other.focus(first.hWnd());
  ASSERT_TRUE(pump_until([&log] { return log.size() >= 2; }));
  EXPECT_THAT(log, ElementsAre("B:Deactivate", "A:Activate"));
}

TEST(FormLifecycle, UnloadedFormLoadsAgainWithNewWindows) {
  EventLog log;
  RecordingForm form(plain_form(), log);
  form.Show();
  form.Unload();
  form.Show();
  EXPECT_TRUE(form.Visible());
  // Each load after an unload runs the whole Load, Resize and Activate sequence again.
  EXPECT_THAT(log, ElementsAre("Load", "Resize", "Activate", "Unload", "Load", "Resize", "Activate"));
}

// ticking starts enabled, disabled starts off, and on_box belongs to the picture box, not to the
// form. Only ticking's handler counts into ticks.
class TimerForm : public RecordingForm {
 public:
  explicit TimerForm(EventLog& log) : RecordingForm(plain_form(), log) {
    ticking.Tick = [this] { ++ticks; };
  }
  toolkit::Timer ticking{*this, {.interval = 20, .enabled = true}};
  toolkit::Timer disabled{*this, {.interval = 20, .enabled = false}};
  toolkit::PictureBox box{*this, {}};
  // This timer's container is the box, so it runs and stops with the box's form.
  toolkit::Timer on_box{box, {.interval = 20, .enabled = false}};  // a timer placed on a picture box
  int ticks = 0;
};

// The form's window alone, hidden and found by its caption, with no control, tick or event
// until the load, which goes on with that same window.
TEST(FormLifecycle, MakeWindowGivesTheCaptionedWindowAloneAndTheLoadKeepsIt) {
  EventLog log;
  TimerForm form(log);
  // MakeWindow must return the same handle when called again. It makes no child windows, starts no
  // timers and runs no events, all of which wait for the load.
  const HWND window = form.MakeWindow();
  ASSERT_TRUE(IsWindow(window));
  EXPECT_EQ(form.MakeWindow(), window) << "a second window was made";
  EXPECT_FALSE(form.Loaded());
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_EQ(FindWindowA(nullptr, "toolkit forms test"), window);
  EXPECT_TRUE(x_children(window).empty()) << "the picture box's window came with it";
  pump_for(100ms);
  EXPECT_EQ(form.ticks, 0) << "the timer ticked before the load";
  EXPECT_TRUE(log.empty());

  form.Show();
  EXPECT_THAT(log, ElementsAre("Load", "Resize", "Activate"));
  // The load keeps the window MakeWindow made, and adds the picture box as its only child.
  EXPECT_EQ(form.hWnd(), window);
  EXPECT_EQ(x_children(window).size(), 1u) << "the picture box's window";
  EXPECT_TRUE(pump_until([&form] { return form.ticks >= 1; }));
}

TEST(FormTimers, TimerRunsWhileItsFormIsLoadedShownOrNot) {
  EventLog log;
  TimerForm form(log);
  pump_for(100ms);
  EXPECT_EQ(form.ticks, 0) << "no ticks before the load";
  // Load without Show is enough for the enabled timer to tick.
  form.Load();
  ASSERT_TRUE(pump_until([&form] { return form.ticks >= 3; }));
  form.Unload();
  const int at_unload = form.ticks;
  pump_for(150ms);
  EXPECT_EQ(form.ticks, at_unload);
}

TEST(FormTimers, DisablingStopsTheTicksAndEnablingStartsThem) {
  EventLog log;
  TimerForm form(log);
  int disabled_ticks = 0;
  // The handler is set before the load, so any tick from the disabled timer would be counted.
  form.disabled.Tick = [&disabled_ticks] { ++disabled_ticks; };
  form.Load();
  pump_for(120ms);
  EXPECT_EQ(disabled_ticks, 0);
  form.disabled.Enabled(true);
  ASSERT_TRUE(pump_until([&disabled_ticks] { return disabled_ticks >= 2; }));
  form.disabled.Enabled(false);
  // A tick may already be queued when the timer is disabled. The 30 ms pump lets it land before
  // stopped_at is taken.
  pump_for(30ms);
  const int stopped_at = disabled_ticks;
  pump_for(120ms);
  EXPECT_EQ(disabled_ticks, stopped_at);
}

TEST(FormTimers, TimerOnAPictureBoxRunsWithTheBoxsForm) {
  EventLog log;
  TimerForm form(log);
  int ticks = 0;
  form.on_box.Tick = [&ticks] { ++ticks; };
  // Enabled before the load, the timer must still wait for the load to start ticking.
  form.on_box.Enabled(true);
  form.Load();
  ASSERT_TRUE(pump_until([&ticks] { return ticks >= 2; }));
  form.Unload();
  const int at_unload = ticks;
  pump_for(100ms);
  EXPECT_EQ(ticks, at_unload);
}

TEST(FormTimers, TickNeverStartsWhileTheTimersPreviousTickRuns) {
  EventLog log;
  TimerForm form(log);
  int running = 0;
  int overlaps = 0;
  // The handler pumps messages, so the loop could deliver the same timer's next tick inside it.
  // running goes above 1 only if that happens.
  form.ticking.Tick = [&] {
    ++form.ticks;
    if (running++ > 0) ++overlaps;
    pump_for(60ms);  // a tick that waits for the loop, as a message box would
    --running;
  };
  form.Load();
  ASSERT_TRUE(pump_until([&form] { return form.ticks >= 3; }));
  form.Unload();
  EXPECT_EQ(overlaps, 0);
}

TEST(FormTimers, IntervalOutsideItsRangeIsAnInvalidPropertyValue) {
  EventLog log;
  TimerForm form(log);
  // The values just below zero and just above 65535 are both rejected. Interval keeps its design
  // value of 20.
  for (const std::int32_t interval : {-1, 65536}) {
    try {
      form.ticking.Interval(interval);
      ADD_FAILURE() << interval << " was taken";
    } catch (const toolkit::RuntimeError& error) {
      EXPECT_EQ(error.number(), 380);
    }
  }
  EXPECT_EQ(form.ticking.Interval(), 20);
}

TEST(Screen, TwipsPerPixelFollowTheDisplaysDotsPerInch) {
  // A twip is 1/1440 inch, so 15 twips per pixel goes with 96 dots per inch. The screen size is
  // 1024 by 768 pixels, given in twips.
  EXPECT_FLOAT_EQ(toolkit::Screen.TwipsPerPixelX(), 15.0f);
  EXPECT_FLOAT_EQ(toolkit::Screen.TwipsPerPixelY(), 15.0f);
  EXPECT_DOUBLE_EQ(toolkit::Screen.Width(), 1024 * 15);
  EXPECT_DOUBLE_EQ(toolkit::Screen.Height(), 768 * 15);
}

}  // namespace
}  // namespace forms_test
