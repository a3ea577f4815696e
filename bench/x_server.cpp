// The driver's view of the virtual X server (see x_server.h).
#include "bench/x_server.h"

#include "bench/measure.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

namespace bench {
namespace {

// Splits /proc/<pid>/cmdline, where each argument ends in a NUL, into its arguments; an unreadable
// or empty file gives none, and text after the last NUL is dropped.
std::vector<std::string> command_line_of(const std::filesystem::path& process) {
  std::ifstream file(process / "cmdline", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  std::size_t begin = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\0') continue;
    arguments.push_back(text.substr(begin, i - begin));
    begin = i + 1;
  }
  return arguments;
}

bool has_window_named(Display* display, const std::string& name) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  // Only the root's direct children are looked at, so only top-level windows count; a failed query
  // counts as no such window.
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) return false;
  bool found = false;
  for (unsigned i = 0; i < count && !found; ++i) {
    char* window_name = nullptr;
    // A window without a name is skipped, and each fetched name is freed whether or not it
    // matches.
    if (XFetchName(display, children[i], &window_name) != 0 && window_name != nullptr) {
      found = name == window_name;
      XFree(window_name);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

bool sky_at(Display* display, int x, int y) {
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  const unsigned long pixel = XGetPixel(image, 0, 0);
  // The mask is shifted down by its trailing zero bits, and a zero mask reads as 0 because the
  // count is undefined for 0. For example, with red_mask 0xFF0000, blue_mask 0xFF and pixel
  // 0x3060C8, red is 48 and blue 200, which passes both tests.
  const auto channel = [&](unsigned long mask) {
    return mask == 0 ? 0L : static_cast<long>((pixel & mask) >> __builtin_ctzl(mask));
  };
  const long red = channel(image->red_mask);
  const long blue = channel(image->blue_mask);
  XDestroyImage(image);
  return blue > 120 && blue > red + 30;
}

}  // namespace

pid_t FindOwnXServer() {
  const char* authority = std::getenv("XAUTHORITY");
  if (authority == nullptr) return -1;
  std::error_code error;
  // The error_code overload keeps a failure to list /proc from throwing; it ends the search with
  // -1.
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::vector<std::string> arguments = command_line_of(entry.path());
    // Only an Xvfb whose "-auth" argument is exactly this environment's XAUTHORITY path matches,
    // so another Xvfb on the machine is not taken.
    if (arguments.empty() || std::filesystem::path(arguments[0]).filename() != "Xvfb") continue;
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
      if (arguments[i] == "-auth" && arguments[i + 1] == authority) return static_cast<pid_t>(std::stol(name));
    }
  }
  return -1;
}

std::int64_t WaitForSkyOnScreen(std::chrono::milliseconds limit) {
  // Opens a connection of its own to the display, which the deleter closes on every return.
  const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
  if (!display) return 0;
  const std::int64_t deadline = now_ns() + std::chrono::nanoseconds(limit).count();
  while (!sky_at(display.get(), 100, 100)) {
    if (now_ns() >= deadline) return 0;
    // Polls every 2 ms, so the time it answers is at most about 2 ms late.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return now_ns();
}

bool WaitForNoWindowNamed(const std::string& name, std::chrono::milliseconds limit) {
  const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
  if (!display) return false;
  const std::int64_t deadline = now_ns() + std::chrono::nanoseconds(limit).count();
  while (has_window_named(display.get(), name)) {
    if (now_ns() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace bench
