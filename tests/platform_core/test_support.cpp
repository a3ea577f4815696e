// Shared pieces of the platform-core tests: the recording window class, pumping, the peer.
#include "tests/platform_core/test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace core_test {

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

const Seen* last_seen(HWND hwnd, UINT message) {
  const auto& all = seen();
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (it->hwnd == hwnd && it->message == message) return &*it;
  return nullptr;
}

LRESULT CALLBACK recording_procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  seen().push_back(Seen{hwnd, message, wParam, lParam, GetKeyState(VK_SHIFT) < 0});
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

LPCSTR recording_class() {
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
  pump_until([] { return false; }, duration);
}

Peer::Peer(const std::vector<std::string>& arguments) {
  int to_child[2];
  int from_child[2];
  if (pipe(to_child) != 0 || pipe(from_child) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
  posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
  posix_spawn_file_actions_addclose(&actions, to_child[1]);
  posix_spawn_file_actions_addclose(&actions, from_child[0]);
  std::vector<std::string> argv_strings{TAVOLIN_CORE_PEER};
  argv_strings.insert(argv_strings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  const int status = posix_spawn(&pid_, TAVOLIN_CORE_PEER, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(to_child[0]);
  close(from_child[1]);
  to_peer_ = to_child[1];
  if (status != 0) throw std::runtime_error("cannot start the peer");
  // One line of answer.
  char c = 0;
  pollfd descriptor{from_child[0], POLLIN, 0};
  while (poll(&descriptor, 1, 10000) > 0 && read(from_child[0], &c, 1) == 1 && c != '\n') answer_ += c;
  close(from_child[0]);
}

Peer::~Peer() { finish(); }

HWND Peer::window() const {
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::strtoul(answer_.c_str(), nullptr, 10)));
}

void Peer::finish() {
  if (to_peer_ >= 0) {
    close(to_peer_);
    to_peer_ = -1;
  }
  if (pid_ > 0) {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }
}

int run(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace core_test
