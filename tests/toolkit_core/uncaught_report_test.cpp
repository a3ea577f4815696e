// The report of an uncaught run-time error, on a display of its own: a message box titled
// with the application title stays up until answered, then the process ends with the
// error's number as exit code. The box is found and answered with xdotool.
#include "toolkit/app.h"
#include "toolkit/msgbox.h"
#include "toolkit/runtime_error.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string output_of(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  std::array<char, 256> chunk{};
  while (std::fgets(chunk.data(), chunk.size(), pipe) != nullptr) output += chunk.data();
  pclose(pipe);
  while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) output.pop_back();
  return output;
}

// The first window whose name is exactly `title`, waited for up to about 20 seconds.
std::string window_named(const std::string& title) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    const std::string found = output_of("xdotool search --name '^" + title + "$' 2>/dev/null | head -n 1");
    if (!found.empty()) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return {};
}

// Runs `body` in a child process; returns its pid.
template <class F>
pid_t in_child(F body) {
  const pid_t child = fork();
  if (child == 0) {
    body();
    _exit(200);
  }
  return child;
}

int exit_status_of(pid_t child) {
  int status = 0;
  for (int attempt = 0; attempt < 200; ++attempt) {
    if (waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return -2;  // still running
}

void press_return_on(const std::string& window) {
  const std::string command = "xdotool windowfocus --sync " + window + " key Return";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(ReportUncaught, ShowsABoxWithTheAppTitleAndEndsWithTheErrorNumberOnceAnswered) {
  const pid_t child = in_child([] {
    toolkit::App::set_Title("Tavolin uncaught probe");
    toolkit::run_guarded([] { toolkit::raise_error(toolkit::error::overflow); });
  });
  const std::string box = window_named("Tavolin uncaught probe");
  ASSERT_FALSE(box.empty()) << "no message box titled with the application title";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, WNOHANG), 0) << "the process ended before the box was answered";
  press_return_on(box);
  EXPECT_EQ(exit_status_of(child), 6);
}

TEST(ReportUncaught, OutOfMemoryReportsErrorSeven) {
  const pid_t child = in_child([] {
    toolkit::App::set_Title("Tavolin memory probe");
    toolkit::run_guarded([] { throw std::bad_alloc(); });
  });
  const std::string box = window_named("Tavolin memory probe");
  ASSERT_FALSE(box.empty());
  press_return_on(box);
  EXPECT_EQ(exit_status_of(child), 7);
}

TEST(MsgBox, TakesTheAppTitleUnlessGivenOne) {
  const pid_t child = in_child([] {
    toolkit::App::set_Title("Tavolin default title");
    const int first = toolkit::MsgBox("first");
    const int second = toolkit::MsgBox("second", MB_OK | MB_ICONHAND, "Fatal Error In Tavolin");
    _exit(first == IDOK && second == IDOK ? 0 : 1);
  });
  const std::string first = window_named("Tavolin default title");
  ASSERT_FALSE(first.empty());
  press_return_on(first);
  const std::string second = window_named("Fatal Error In Tavolin");
  ASSERT_FALSE(second.empty());
  press_return_on(second);
  EXPECT_EQ(exit_status_of(child), 0);
}

}  // namespace
