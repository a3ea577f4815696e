// Helpers of the process-level viewer tests: the built program started on the test's
// virtual X server (with a drive C: of its own), its windows looked up and read through a
// connection of the test's own, screenshots, and synthetic input through xdotool.
#pragma once

#include "tests/support/child_process.h"
#include "tests/support/x_client.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace viewer_process {

// The program under test, started with one argument; killed when this goes if still running.
class Program {
 public:
  Program(const std::string& path, const std::string& argument);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // The exit code once the process has ended within the time, else nothing.
  std::optional<int> WaitForExit(std::chrono::milliseconds limit);
  bool Running();
  std::chrono::steady_clock::time_point Started() const { return process_->started(); }

 private:
  std::string drive_c_;
  std::unique_ptr<test_support::ChildProcess> process_;
};

// An RGB screenshot of the whole screen, read from the server.
using Screenshot = test_support::Pixels;

class XConnection {
 public:
  XConnection();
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

}  // namespace viewer_process
