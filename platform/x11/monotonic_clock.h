// The layer's one reading of the monotonic clock: the time base of the tick count, of every
// message's time stamp and of the timers.
#pragma once

#include <time.h>

#include <cstdint>

namespace tavolin::x11 {

inline std::int64_t monotonic_nanoseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace tavolin::x11
