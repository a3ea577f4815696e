// Helpers of the process-level viewer tests: the built program started on the test's
// virtual X server (with a drive C: of its own), its windows looked up and read through a
// connection of the test's own, screenshots, and synthetic input through xdotool.
#pragma once

#include "tests/support/x_client.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace viewer_process {

// How the program under test is started, beyond its one argument.
struct StartOptions {
  std::vector<std::string> environment;  // "NAME=value", in place of the test's own
  std::string drive_c;                   // a drive C: folder of the test's; empty: one of its own
  std::string stderr_path;               // its standard error into this file; empty: the test's
  std::optional<unsigned long long> file_size_limit;  // RLIMIT_FSIZE, bytes
  std::optional<unsigned> user;          // run as this user id (and group id of the same number)
};

// The program under test, started with one argument; killed when this goes if still running.
class Program {
 public:
  Program(const std::string& path, const std::string& argument, const StartOptions& options = {});
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // The exit code once the process has ended within the time (128 + the signal when a signal
  // ended it), else nothing.
  std::optional<int> WaitForExit(std::chrono::milliseconds limit);
  bool Running();
  std::chrono::steady_clock::time_point Started() const { return started_; }
  const std::string& DriveC() const { return drive_c_; }

 private:
  int pid_ = -1;
  std::optional<int> status_;
  std::string drive_c_;
  bool own_drive_c_ = true;
  std::chrono::steady_clock::time_point started_;
};

// An RGB screenshot of the whole screen, read from the server.
using Screenshot = test_support::Pixels;

class XConnection {
 public:
  // The test's display ($DISPLAY), or the one named.
  explicit XConnection(const char* name = nullptr);
  ~XConnection();
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;
  Display* display() const { return display_; }

  // A mapped top-level window (child of the root) with this WM_NAME, waited for.
  std::optional<Window> WaitForWindow(const std::string& name, std::chrono::milliseconds limit);
  std::vector<Window> TopLevelWindows(const std::string& name);
  // Place and size relative to the root.
  struct Geometry {
    int x, y, width, height, border;
  };
  Geometry GeometryOf(Window window);
  std::vector<std::string> AtomList(Window window, const char* property);
  std::vector<long> LongList(Window window, const char* property);
  Window Focus() { return test_support::focused_window(display_); }
  // Mapped children of the root, bottom to top.
  std::vector<Window> StackingOrder();
  Screenshot Shoot();

 private:
  Display* display_;
};

// Saves the screen as a PNG (ImageMagick import) for a person to look at.
void SavePng(const std::string& path);

// Runs xdotool with these arguments; true when it succeeded.
bool Xdotool(const std::string& arguments);

// The mean absolute difference per channel between a region of a screenshot and an RGB
// picture of the same size (or another screenshot's same region).
double MeanDifference(const Screenshot& shot, int left, int top, int width, int height,
                      const std::vector<std::uint8_t>& rgb, int rgb_width);
double MeanDifference(const Screenshot& a, const Screenshot& b, int left, int top, int width, int height);

inline constexpr const char* kCaption = "Tavolin Ekran Koruyucusu";

using Clock = std::chrono::steady_clock;

// The tests wait for what the screen shows rather than for fixed times, so that a loaded
// machine (slower ticks, a slower start) changes how long they take, not what they find.
struct TimedShot {
  Screenshot shot;
  Clock::time_point taken;
};

// The first screenshot, taken every 100 ms, that meets the condition; nothing when none
// does within the limit.
template <typename Condition>
std::optional<TimedShot> WaitForShot(XConnection& x, Clock::duration limit, Condition condition) {
  const auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    const auto taken = Clock::now();
    Screenshot shot = x.Shoot();
    if (condition(shot)) return TimedShot{std::move(shot), taken};
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return std::nullopt;
}

// The screen once it has stopped changing: two screenshots 250 ms apart that agree.
std::optional<Screenshot> WaitUntilStill(XConnection& x, Clock::duration limit);

// A picture's top-left corner, as RGB rows of the given size.
std::vector<std::uint8_t> Corner(std::span<const std::uint8_t> jpeg, int width, int height);

// The banner's picture inside its 1-pixel border, at the banner's place.
double BannerDifference(const Screenshot& shot, int left, int top, std::span<const std::uint8_t> banner);

// The viewer's window is up and its first frame is on screen, the banner at its place.
struct Ready {
  Window window;
  Clock::time_point at;
  Screenshot shot;
};
// The banner matches within `banner_tolerance` (a 16-bit display rounds its colours).
std::optional<Ready> WaitUntilReady(XConnection& x, int banner_left, int banner_top, double banner_tolerance = 3.0);

}  // namespace viewer_process
