// Form1's Timer1 tick: keeps Picture1 focused, counts idle ticks, ends the process when the
// active window changes, and runs the idle script: the opening zoom, then the turns, which
// repeat from tick 301 once the count reaches 3500.
#include "toolkit/program.h"
#include "viewer/arithmetic.h"
#include "viewer/form1.h"
#include "viewer/gldeklarace.h"

#include <array>

namespace {

using namespace viewer_arithmetic;

enum class Change { FieldOfView, AngleX, AngleY };

// A row runs on every tick t with from <= t <= to; on a shared bound both rows run, in order.
struct ScriptRow {
  std::int16_t from;
  std::int16_t to;
  Change change;
  double step;  // degrees per tick
};

constexpr std::array<ScriptRow, 11> kIdleScript = {{
    {250, 275, Change::FieldOfView, +0.6},  // the opening zoom: wider ...
    {275, 300, Change::FieldOfView, -0.6},  // ... then narrower
    {300, 600, Change::AngleY, -0.2},
    {600, 900, Change::AngleX, -0.2},
    {900, 1200, Change::AngleY, +0.1},
    {1200, 1500, Change::AngleY, +0.1},
    {1500, 1800, Change::AngleX, -0.2},
    {1800, 2100, Change::AngleX, -0.1},
    {2100, 2400, Change::AngleY, +0.2},
    {2400, 2900, Change::AngleX, +0.4},
    {2900, 3500, Change::AngleY, +0.4},
}};

constexpr std::int16_t kLoopEnd = 3500;
constexpr std::int16_t kLoopRestart = 300;

// The window the watch compares. On Windows, GetActiveWindow answers per thread, and the
// tick's SetFocus makes Form1 this thread's active window again after another program has
// taken the foreground; so there the watch reads the foreground window, when it is one of
// this thread's, else 0. The layer elsewhere never takes the focus back from another
// program, and GetActiveWindow already answers 0 then.
HWND ActiveWindowOfThisThread() {
#ifdef _WIN32
  const HWND foreground = GetForegroundWindow();
  return GetWindowThreadProcessId(foreground, nullptr) == GetCurrentThreadId() ? foreground : nullptr;
#else
  return GetActiveWindow();
#endif
}

}  // namespace

void TForm1::Timer1_Timer() {
  Picture1.SetFocus();
  IdleTicks = static_cast<std::int16_t>(IdleTicks + 1);
  const std::int16_t t = IdleTicks;

  // The first active window seen is kept; any other answer later, 0 included, ends the
  // process at once, without the orderly stop.
  if (GLdeklarace::FirstActiveWindow == nullptr) {
    GLdeklarace::FirstActiveWindow = ActiveWindowOfThisThread();
  } else if (ActiveWindowOfThisThread() != GLdeklarace::FirstActiveWindow) {
    toolkit::End();
  }

  for (const ScriptRow& row : kIdleScript) {
    if (t < row.from || t > row.to) continue;
    switch (row.change) {
      case Change::FieldOfView:
        FieldOfView = RoundedView(FieldOfView, row.step);
        FieldOfView = row.step > 0 ? AtMostWidest(FieldOfView) : AtLeastNarrowest(FieldOfView);
        RedrawWithProjection();
        break;
      case Change::AngleX:
        AngleX = Added(AngleX, row.step);
        RedrawFromList();
        break;
      case Change::AngleY:
        AngleY = Added(AngleY, row.step);
        RedrawFromList();
        break;
    }
  }

  if (t >= kLoopEnd) IdleTicks = kLoopRestart;
}
