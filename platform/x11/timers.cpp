// Timers of the one thread (SetTimer, KillTimer) on the 1/64-second tick of the monotonic
// clock, as Windows' default timer clock runs: an interval below 10 ms counts as 10 ms, a timer
// fires at the first tick at or after its interval has passed, and a timer that fires while its
// WM_TIMER still waits merges into it, so WM_TIMER never piles up. Of the timers waiting, the
// one that has waited longest is taken first, so a timer due on every tick (its handler slower
// than the clock) never keeps the others from firing.
#include "platform/x11/api_user32.h"
#include "platform/x11/message_queue.h"
#include "platform/x11/monotonic_clock.h"
#include "platform/x11/timers.h"
#include "platform/x11/window_table.h"
#include "platform/x11/never_destroyed.h"

#include <vector>

namespace tavolin::x11 {
namespace {

constexpr std::int64_t kTickNanoseconds = 15625000;  // 1/64 s
constexpr std::int64_t kShortestInterval = 10000000;  // 10 ms

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  std::int64_t interval = 0;  // nanoseconds
  TIMERPROC procedure = nullptr;
  std::int64_t due_tick = 0;    // the tick at which it fires next
  bool fired = false;           // its WM_TIMER waits to be taken
  std::int64_t fired_tick = 0;  // the tick its waiting WM_TIMER came from
};

struct Timers {
  std::vector<Timer> running;  // in the order they were set
  UINT_PTR next_thread_id = 0x7F00;
};

Timers& timers() {
  static NeverDestroyed<Timers> state;
  return state.get();
}

// The first tick at or after a moment.
std::int64_t tick_at_or_after(std::int64_t nanoseconds) {
  return (nanoseconds + kTickNanoseconds - 1) / kTickNanoseconds;
}

// Fires every timer whose tick has come, as the clock would have at each tick: re-armed from
// the tick it fired at, so later firings while its WM_TIMER waits merge into that one.
void advance_to(std::int64_t now) {
  const std::int64_t current_tick = now / kTickNanoseconds;
  for (Timer& timer : timers().running) {
    if (timer.due_tick > current_tick) continue;
    if (!timer.fired) timer.fired_tick = timer.due_tick;
    timer.fired = true;
    while (timer.due_tick <= current_tick)
      timer.due_tick = tick_at_or_after(timer.due_tick * kTickNanoseconds + timer.interval);
  }
}

Timer* find_timer(HWND hwnd, UINT_PTR id) {
  for (Timer& timer : timers().running)
    if (timer.hwnd == hwnd && timer.id == id) return &timer;
  return nullptr;
}

}  // namespace

std::int64_t nanoseconds_to_next_timer() {
  const auto& running = timers().running;
  if (running.empty()) return -1;
  std::int64_t next = running.front().due_tick;
  for (const Timer& timer : running) {
    if (timer.fired) return 0;
    if (timer.due_tick < next) next = timer.due_tick;
  }
  const std::int64_t wait = next * kTickNanoseconds - monotonic_nanoseconds();
  return wait > 0 ? wait : 0;
}

bool take_timer_message(MSG* msg, HWND filter, UINT min, UINT max, bool remove) {
  if (timers().running.empty()) return false;
  advance_to(monotonic_nanoseconds());
  Timer* oldest = nullptr;
  for (Timer& timer : timers().running) {
    if (!timer.fired || !passes_filter(timer.hwnd, WM_TIMER, filter, min, max)) continue;
    if (oldest == nullptr || timer.fired_tick < oldest->fired_tick) oldest = &timer;
  }
  if (oldest == nullptr) return false;
  POINT pt{};
  *msg = MSG{oldest->hwnd, WM_TIMER, oldest->id, reinterpret_cast<LPARAM>(oldest->procedure), message_time(), pt};
  if (remove) oldest->fired = false;
  return true;
}

bool is_timer_procedure(HWND hwnd, UINT_PTR id, TIMERPROC procedure) {
  const Timer* const timer = find_timer(hwnd, id);
  return timer != nullptr && timer->procedure == procedure;
}

void kill_timers_of(Window xid) {
  std::erase_if(timers().running, [xid](const Timer& timer) { return to_xid(timer.hwnd) == xid; });
}

}  // namespace tavolin::x11

using namespace tavolin::x11;

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  if (hwnd != nullptr && !is_our_window(to_xid(hwnd))) return 0;
  if (hwnd == nullptr) {
    // A timer of the thread: a new id unless an existing one is named again.
    if (id == 0 || find_timer(nullptr, id) == nullptr) id = timers().next_thread_id++;
  }
  const std::int64_t interval = std::max<std::int64_t>(static_cast<std::int64_t>(elapse) * 1000000, kShortestInterval);
  Timer timer{hwnd, id, interval, proc, tick_at_or_after(monotonic_nanoseconds() + interval), false};
  if (Timer* const existing = find_timer(hwnd, id)) {
    *existing = timer;  // set again: starts over, a waiting WM_TIMER is dropped
  } else {
    timers().running.push_back(timer);
  }
  return hwnd != nullptr ? (id != 0 ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  auto& running = timers().running;
  const auto removed = std::erase_if(running, [hwnd, id](const Timer& timer) { return timer.hwnd == hwnd && timer.id == id; });
  return removed != 0 ? TRUE : FALSE;
}
