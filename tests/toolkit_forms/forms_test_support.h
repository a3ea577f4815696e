// Helpers of the form tests: pumping the message loop until something happened, reading
// back what the server shows, a second X client (another program's window, a close request
// from outside), typing and pointing with xdotool, and small icon files of known pixels.
#pragma once

#include "platform/win32.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace forms_test {

using namespace std::chrono_literals;

// Dispatches messages for the given time.
void pump_for(std::chrono::milliseconds time);
// Dispatches messages until done() holds or the time is up; answers done().
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s);

// What the server shows of a window (its children included), after our requests reached it.
std::vector<COLORREF> read_area(HWND hwnd, int x, int y, int width, int height);
COLORREF read_pixel(HWND hwnd, int x, int y);

// The window's top-left corner on the screen.
POINT screen_origin(HWND hwnd);
// The window's children as X stacks them, bottom first.
std::vector<HWND> x_children(HWND hwnd);

// Runs xdotool with the arguments (keys go to the focused window); true when it succeeded.
bool xdotool(const std::string& arguments);

// An ICO file (one 24-bit image) whose pixel (x, y), top row first, is colour(x, y).
std::vector<std::uint8_t> make_icon(int width, int height, const std::function<COLORREF(int, int)>& colour);

// Another X client: its own connection, windows and requests.
class ForeignClient {
 public:
  ForeignClient();
  ~ForeignClient();
  ForeignClient(const ForeignClient&) = delete;
  ForeignClient& operator=(const ForeignClient&) = delete;

  // A mapped top-level window with a white background.
  HWND make_window(int x, int y, int width, int height);
  // WM_DELETE_WINDOW, as a window manager or another program sends it.
  void send_close(HWND target);
  // Gives the X input focus to a window (of this client or another).
  void focus(HWND target);
  void destroy(HWND window);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace forms_test
