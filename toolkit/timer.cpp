// Timers: SetTimer on the window of the timer's form, keyed by the timer's own address,
// from the form's load to its unload while enabled with an interval above 0.
#include "toolkit/timer.h"

#include "toolkit/form.h"
#include "toolkit/runtime_error.h"

#include <algorithm>

namespace toolkit {
namespace {

constexpr std::int32_t kLongestInterval = 65535;

}  // namespace

Timer::Timer(Container& container, TimerSettings settings) : form_(container.OwnerForm()), settings_(settings) {
  if (settings_.interval < 0 || settings_.interval > kLongestInterval) raise_error(error::invalid_property_value);
  form_.timers_.push_back(this);
}

Timer::~Timer() {
  Stop();
  std::erase(form_.timers_, this);
}

void Timer::Enabled(bool enabled) {
  if (enabled == settings_.enabled) return;  // enabling a running timer does not restart it
  settings_.enabled = enabled;
  Start();
}

void Timer::Interval(std::int32_t milliseconds) {
  if (milliseconds < 0 || milliseconds > kLongestInterval) raise_error(error::invalid_property_value);
  if (milliseconds == settings_.interval) return;
  settings_.interval = milliseconds;
  Stop();
  Start();
}

void Timer::Start() {
  if (!form_.Loaded() || form_.hwnd_ == nullptr || !settings_.enabled || settings_.interval <= 0) {
    Stop();
    return;
  }
  if (running_) return;
  running_ = SetTimer(form_.hwnd_, Id(), static_cast<UINT>(settings_.interval), nullptr) != 0;
}

void Timer::Stop() {
  if (!running_) return;
  running_ = false;
  if (form_.hwnd_ != nullptr) KillTimer(form_.hwnd_, Id());
}

void Timer::Fire() {
  if (!running_ || in_tick_ || !Tick) return;
  in_tick_ = true;
  run_guarded([this] { Tick(); });
  in_tick_ = false;
}

}  // namespace toolkit
