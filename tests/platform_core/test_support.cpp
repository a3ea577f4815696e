// Shared pieces of the platform-core tests: the recording window class, pumping, the peer.
#include "tests/platform_core/test_support.h"

#include <sys/wait.h>

#include <cstdlib>
#include <thread>

namespace core_test {

// A function-local static gives the whole test program one record, created on first use. Fixtures
// clear it themselves.
std::vector<Seen>& seen() {
  static std::vector<Seen> messages;
  return messages;
}

int count_seen(HWND hwnd, UINT message) {
  int count = 0;
  for (const Seen& s : seen())
    if (s.hwnd == hwnd && s.message == message) ++count;
  return count;
}

// Scans from the newest entry and returns a pointer into the vector. Any later push_back or clear
// may invalidate that pointer.
const Seen* last_seen(HWND hwnd, UINT message) {
  const auto& all = seen();
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (it->hwnd == hwnd && it->message == message) return &*it;
  return nullptr;
}

LRESULT CALLBACK recording_procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The Shift state is read here, while the message is being handled, so tests can compare it with
  // the state after the queue drains.
  seen().push_back(Seen{hwnd, message, wParam, lParam, GetKeyState(VK_SHIFT) < 0});
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

LPCSTR recording_class() {
  // Registration runs once through a static initializer. If it fails, every call returns null
  // because the result is cached.
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = recording_procedure;
    wc.lpszClassName = "CoreTestRecorder";
    return RegisterClassA(&wc) != 0;
  }();
  return registered ? "CoreTestRecorder" : nullptr;
}

OwnedWindow make_top_level(int x, int y, int width, int height, DWORD style, DWORD ex_style, LPCSTR caption) {
  return OwnedWindow(CreateWindowExA(ex_style, recording_class(), caption, style, x, y, width, height, nullptr,
                                     nullptr, nullptr, nullptr));
}

OwnedWindow make_child(HWND parent, int x, int y, int width, int height, DWORD style) {
  return OwnedWindow(CreateWindowExA(0, recording_class(), "", style, x, y, width, height, parent, nullptr, nullptr,
                                     nullptr));
}

// The condition is tested before each message and after each dispatch, so the loop returns right
// after the message that satisfied it and leaves later ones queued. The deadline is checked only
// once the queue is empty, and the loop sleeps 2 ms only when nothing arrived.
bool pump_until(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    MSG msg;
    bool any = false;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      any = true;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
      if (condition()) return true;
    }
    if (!any) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void pump_for(std::chrono::milliseconds duration) {
  // A condition that never holds makes pump_until dispatch for the whole duration.
  pump_until([] { return false; }, duration);
}

Peer::Peer(const std::vector<std::string>& arguments) {
  // Stdin is piped so that closing it ends the peer. The first line is awaited for up to ten
  // seconds, and the answer stays empty if none comes.
  test_support::ChildOptions options{.arguments = {TAVOLIN_CORE_PEER}, .pipe_stdin = true, .capture_output = true};
  options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
  process_ = std::make_unique<test_support::ChildProcess>(options);
  answer_ = process_->read_line(std::chrono::seconds(10)).value_or("");
}

Peer::~Peer() { finish(); }

HWND Peer::window() const {
  // The peer prints its X window id in decimal, and that number is used directly as the HWND. An
  // answer of "done" or an empty answer gives 0.
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::strtoul(answer_.c_str(), nullptr, 10)));
}

void Peer::finish() {
  // Resetting process_ afterwards makes a second call, including the one from the destructor, do
  // nothing.
  if (!process_) return;
  process_->close_stdin();  // the peer's cue to end
  process_->wait_for_exit(std::chrono::seconds(30));
  process_.reset();
}

int run(const std::string& command) {
  const int status = std::system(command.c_str());
  // std::system returns a wait status. The command's exit code is extracted only when it exited
  // normally; otherwise the result is -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace core_test
