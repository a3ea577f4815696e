// What every benchmark program here measures with: the monotonic clock in nanoseconds (the
// same clock in every process, so a parent's spawn time and a child's frame time compare),
// medians and percentiles, and a process's figures from /proc: resident memory (peak and now)
// and CPU time of all its threads.
#pragma once

#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

inline std::int64_t now_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// A steady_clock time on the same clock (CLOCK_MONOTONIC).
inline std::int64_t ns_of(std::chrono::steady_clock::time_point time) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

inline double ms_between(std::int64_t from_ns, std::int64_t to_ns) { return static_cast<double>(to_ns - from_ns) / 1e6; }

// The value below which a fraction p of the values lie (nearest rank); 0 for no values.
inline double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(rank, values.size() - 1)];
}

inline double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Resident memory of a process in kB, from /proc/<pid>/status; all 0 when it is gone.
struct Memory {
  long peak_kb = 0;  // VmHWM: the most that was ever resident
  long now_kb = 0;   // VmRSS
  long anon_kb = 0;  // RssAnon: heap, stacks, anonymous maps
  long file_kb = 0;  // RssFile: mapped files (libraries, font caches)
};

inline Memory memory_of(const std::string& pid) {
  Memory memory;
  std::ifstream status("/proc/" + pid + "/status");
  std::string line;
  while (std::getline(status, line)) {
    std::istringstream fields(line);
    std::string key;
    long value = 0;
    fields >> key >> value;
    if (key == "VmHWM:") memory.peak_kb = value;
    if (key == "VmRSS:") memory.now_kb = value;
    if (key == "RssAnon:") memory.anon_kb = value;
    if (key == "RssFile:") memory.file_kb = value;
  }
  return memory;
}

inline Memory memory_of(pid_t pid) { return memory_of(std::to_string(pid)); }
inline Memory own_memory() { return memory_of(std::string("self")); }

// User plus system CPU seconds of every thread of a process, living and ended (utime and
// stime of /proc/<pid>/stat); negative when the process is gone.
inline double cpu_seconds_of(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return -1;
  // The command name in parentheses may hold blanks; the fields after it are plain.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int index = 3; fields >> field; ++index) {  // field 3 is the state
    if (index == 14) utime = std::stoull(field);
    if (index == 15) {
      stime = std::stoull(field);
      break;
    }
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// One figure as a line "key=value", the form every benchmark program prints.
inline void print_figure(const std::string& key, double value) {
  std::printf("%s=%.4f\n", key.c_str(), value);
}

// The figures of a series of redraws: median, 10th and 90th percentile, as
// <who>.redraw_<W>x<H>_ms, _p10_ms and _p90_ms.
inline void print_redraw_figures(const std::string& who, int width, int height, const std::vector<double>& times_ms) {
  const std::string key = who + ".redraw_" + std::to_string(width) + "x" + std::to_string(height);
  print_figure(key + "_ms", median(times_ms));
  print_figure(key + "_p10_ms", percentile(times_ms, 0.1));
  print_figure(key + "_p90_ms", percentile(times_ms, 0.9));
  std::fflush(stdout);
}

}  // namespace bench
