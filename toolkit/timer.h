// Timers: an interval in milliseconds, an enabled flag and the Timer event (here: Tick).
// A timer belongs to the form of its container; it runs while that form is loaded, from
// the load (before the load event) to the unload, whenever it is enabled with an interval
// above 0. The ticks come from SetTimer on the form's window; a tick never starts while
// the timer's own previous tick is still running.
#pragma once

#include "platform/win32.h"
#include "toolkit/container.h"

#include <cstdint>
#include <functional>

namespace toolkit {

struct TimerSettings {
  std::int32_t interval = 0;  // milliseconds; 0 keeps the timer from running
  bool enabled = true;
};

class Timer {
 public:
  Timer(Container& container, TimerSettings settings);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // The Timer event, set by the form: Timer1.Tick = [this] { Timer1_Timer(); };
  std::function<void()> Tick;

  bool Enabled() const { return settings_.enabled; }
  void Enabled(bool enabled);
  std::int32_t Interval() const { return settings_.interval; }
  void Interval(std::int32_t milliseconds);

 private:
  friend class Form;

  void Start();  // SetTimer when loaded, enabled and interval > 0; else KillTimer
  void Stop();
  void Fire();
  UINT_PTR Id() const { return reinterpret_cast<UINT_PTR>(this); }

  Form& form_;
  TimerSettings settings_;
  bool running_ = false;
  bool in_tick_ = false;
};

}  // namespace toolkit
