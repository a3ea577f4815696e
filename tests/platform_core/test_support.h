// What the platform-core tests share: a window class whose procedure records every message,
// windows that destroy themselves, pumping the message loop until something happened, and a
// peer process that acts as another X client.
#pragma once

#include "platform/win32.h"
#include "tests/support/child_process.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core_test {

struct Seen {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool shift_held = false;  // GetKeyState(VK_SHIFT) while the message was handled
};

// Every message that reached the recording procedure, oldest first.
std::vector<Seen>& seen();
int count_seen(HWND hwnd, UINT message);
const Seen* last_seen(HWND hwnd, UINT message);

// Name of the class whose procedure records messages and then calls DefWindowProcA.
LPCSTR recording_class();
LRESULT CALLBACK recording_procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

class OwnedWindow {
 public:
  OwnedWindow() = default;
  explicit OwnedWindow(HWND hwnd) : hwnd_(hwnd) {}
  ~OwnedWindow() { reset(); }
  OwnedWindow(OwnedWindow&& other) noexcept : hwnd_(other.release()) {}
  OwnedWindow& operator=(OwnedWindow&& other) noexcept {
    reset(other.release());
    return *this;
  }
  HWND get() const { return hwnd_; }
  HWND release() {
    const HWND h = hwnd_;
    hwnd_ = nullptr;
    return h;
  }
  void reset(HWND hwnd = nullptr) {
    if (hwnd_ != nullptr && IsWindow(hwnd_)) DestroyWindow(hwnd_);
    hwnd_ = hwnd;
  }

 private:
  HWND hwnd_ = nullptr;
};

// A hidden top-level window of the recording class (WS_POPUP unless told).
OwnedWindow make_top_level(int x, int y, int width, int height, DWORD style = WS_POPUP, DWORD ex_style = 0,
                           LPCSTR caption = "core test");
OwnedWindow make_child(HWND parent, int x, int y, int width, int height, DWORD style = WS_CHILD | WS_VISIBLE);

// Dispatches messages until the condition holds or the time is up; answers the condition.
bool pump_until(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(5));
// Dispatches whatever arrives during the given time.
void pump_for(std::chrono::milliseconds duration);

// Another X client: the peer program run with arguments. It prints one line (a window id, or
// "done") and lives until it is destroyed.
class Peer {
 public:
  explicit Peer(const std::vector<std::string>& arguments);
  ~Peer();
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;
  const std::string& answer() const { return answer_; }
  HWND window() const;
  // Ends the peer and waits for it; its windows are gone afterwards.
  void finish();

 private:
  std::unique_ptr<test_support::ChildProcess> process_;
  std::string answer_;
};

// Runs a command line (xdotool) and answers its exit status.
int run(const std::string& command);

}  // namespace core_test
