// Timers on the 1/64-second clock: the rate of a 1 ms timer, no pile-up after a slow handler,
// the first tick at or after a long interval, and WM_TIMER only when nothing else waits.
#include "tests/platform_core/test_support.h"

#include <gtest/gtest.h>

#include <thread>

using namespace core_test;
using Clock = std::chrono::steady_clock;

namespace {

using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr double kTickMs = 1000.0 / 64.0;

struct TimerLog {
  std::vector<Clock::time_point> ticks;
  std::chrono::milliseconds block_once{0};
};

TimerLog* g_log = nullptr;
constexpr UINT_PTR kHeartbeat = 999;  // wakes the loop of a test that has no timer running

LRESULT CALLBACK timer_procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kHeartbeat) return 0;
  if (message == WM_TIMER && g_log != nullptr) {
    g_log->ticks.push_back(Clock::now());
    if (g_log->block_once.count() > 0) {
      std::this_thread::sleep_for(g_log->block_once);
      g_log->block_once = std::chrono::milliseconds(0);
    }
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

class Timers : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool registered = [] {
      WNDCLASSA wc{};
      wc.lpfnWndProc = timer_procedure;
      wc.lpszClassName = "CoreTestTimer";
      return RegisterClassA(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    window_ = OwnedWindow(CreateWindowExA(0, "CoreTestTimer", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                          nullptr));
    g_log = &log_;
  }
  void TearDown() override { g_log = nullptr; }

  // Runs the ordinary loop for a while: GetMessageA sleeps until the next tick.
  void run_loop(std::chrono::milliseconds duration) {
    const auto end = Clock::now() + duration;
    SetTimer(window_.get(), kHeartbeat, 100, nullptr);
    MSG msg;
    while (Clock::now() < end && GetMessageA(&msg, nullptr, 0, 0)) DispatchMessageA(&msg);
    KillTimer(window_.get(), kHeartbeat);
  }

  OwnedWindow window_;
  TimerLog log_;
};

TEST_F(Timers, one_millisecond_timer_fires_on_every_tick) {
  SetTimer(window_.get(), 1, 1, nullptr);
  const auto start = Clock::now();
  run_loop(std::chrono::milliseconds(3000));
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const double rate = static_cast<double>(log_.ticks.size()) / seconds;
  EXPECT_GE(rate, 45.0);
  EXPECT_LE(rate, 75.0);
}

TEST_F(Timers, ticks_that_take_a_few_milliseconds_keep_the_rate) {
  // Each handler sleeps 6 ms, as a redraw with a buffer swap may: the timer still fires on every
  // tick, since it is re-armed from the tick it fired at, not from the end of the handler.
  static int calls = 0;
  calls = 0;
  const UINT_PTR id = SetTimer(nullptr, 0, 1, [](HWND, UINT, UINT_PTR, DWORD) {
    ++calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(6));
  });
  const auto start = Clock::now();
  run_loop(std::chrono::milliseconds(2000));
  KillTimer(nullptr, id);
  const double rate = calls / std::chrono::duration<double>(Clock::now() - start).count();
  EXPECT_GE(rate, 45.0);
  EXPECT_LE(rate, 75.0);
}

TEST_F(Timers, slow_handler_leaves_at_most_one_timer_waiting) {
  SetTimer(window_.get(), 1, 1, nullptr);
  log_.block_once = std::chrono::milliseconds(200);
  run_loop(std::chrono::milliseconds(600));
  ASSERT_GE(log_.ticks.size(), 5u);
  // The tick after the block comes at once (one waiting WM_TIMER); the ones after it follow the
  // clock again instead of catching up with the 12 ticks missed.
  const auto after_block = log_.ticks[0] + std::chrono::milliseconds(200);
  int within_10ms = 0;
  for (const auto& tick : log_.ticks)
    if (tick >= after_block && tick < after_block + std::chrono::milliseconds(10)) ++within_10ms;
  EXPECT_LE(within_10ms, 2);
  // 60 ms hold at most 4 ticks of the clock besides the waiting one.
  int within_60ms = 0;
  for (const auto& tick : log_.ticks)
    if (tick >= after_block && tick < after_block + std::chrono::milliseconds(60)) ++within_60ms;
  EXPECT_LE(within_60ms, 6);
}

TEST_F(Timers, a_timer_that_is_always_due_does_not_starve_the_others) {
  // Every firing of the 1 ms timer takes longer than a tick, so it is due again each time the
  // loop looks; the 150 ms timer set after it must still fire, and keep firing.
  static int slow_calls = 0;
  slow_calls = 0;
  const UINT_PTR always_due = SetTimer(nullptr, 0, 1, [](HWND, UINT, UINT_PTR, DWORD) {
    ++slow_calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  });
  const auto set_at = Clock::now();
  SetTimer(window_.get(), 7, 150, nullptr);
  run_loop(std::chrono::milliseconds(700));
  KillTimer(nullptr, always_due);
  ASSERT_GE(log_.ticks.size(), 3u);
  EXPECT_LE(Milliseconds(log_.ticks[0] - set_at).count(), 150.0 + kTickMs + 25.0 + 40.0);
  EXPECT_GE(slow_calls, 15);
}

TEST_F(Timers, long_interval_fires_at_the_first_tick_at_or_after_it) {
  const auto set_at = Clock::now();
  SetTimer(window_.get(), 2, 400, nullptr);
  run_loop(std::chrono::milliseconds(900));
  ASSERT_GE(log_.ticks.size(), 2u);
  const double first_ms = Milliseconds(log_.ticks[0] - set_at).count();
  const double second_ms = Milliseconds(log_.ticks[1] - set_at).count();
  // 400 ms is 25.6 ticks: the timer fires at the 26th tick after it was set (406.25 ms when set
  // on a tick), never early; the next firing counts from the tick of the first, not from the
  // moment the first was handled. The upper bounds leave room for a loaded machine.
  constexpr double kSlack = 40.0;
  EXPECT_GE(first_ms, 400.0);
  EXPECT_LE(first_ms, 406.25 + kTickMs + kSlack);
  EXPECT_GE(second_ms, 800.0);
  EXPECT_LE(second_ms, 812.5 + kTickMs + kSlack);
}

TEST_F(Timers, short_intervals_count_as_ten_milliseconds) {
  SetTimer(window_.get(), 3, 1, nullptr);
  const auto set_at = Clock::now();
  run_loop(std::chrono::milliseconds(200));
  ASSERT_FALSE(log_.ticks.empty());
  EXPECT_GE(Milliseconds(log_.ticks[0] - set_at).count(), 9.5);
}

TEST_F(Timers, timer_waits_while_messages_are_posted) {
  SetTimer(window_.get(), 4, 1, nullptr);
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  for (int i = 0; i < 5; ++i) PostMessageA(window_.get(), WM_USER + 1, 0, 0);
  MSG msg;
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1);
  }
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_TIMER);
  EXPECT_EQ(msg.wParam, 4u);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) << "one WM_TIMER however long it waited";
}

TEST_F(Timers, kill_stops_and_set_again_restarts) {
  SetTimer(window_.get(), 6, 50, nullptr);
  EXPECT_TRUE(KillTimer(window_.get(), 6));
  run_loop(std::chrono::milliseconds(150));
  EXPECT_TRUE(log_.ticks.empty());
  const auto set_at = Clock::now();
  SetTimer(window_.get(), 6, 300, nullptr);
  run_loop(std::chrono::milliseconds(100));
  SetTimer(window_.get(), 6, 300, nullptr);  // set again: counts from now
  run_loop(std::chrono::milliseconds(450));
  ASSERT_FALSE(log_.ticks.empty());
  EXPECT_GE(Milliseconds(log_.ticks[0] - set_at).count(), 395.0);
}

}  // namespace
