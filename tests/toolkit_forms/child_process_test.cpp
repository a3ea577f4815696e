// What ends the process: an uncaught run-time error inside an event (the report box titled
// with the application title, then the end with the error number), and End (at once, no
// later event). Each runs in a child process on the same display.
#include "forms_test_support.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>

extern char** environ;

namespace forms_test {
namespace {

pid_t spawn_child(const char* mode) {
  std::string program = FORMS_CHILD;
  std::string argument = mode;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
  return pid;
}

// The child's wait status once it ended, or -1 when it is still running after the timeout
// (it is then killed).
int wait_for(pid_t pid, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(10ms);
  }
  return status;
}

TEST(ProcessEnd, UncaughtErrorInAnEventShowsTheReportAndEndsTheProcess) {
  const pid_t child = spawn_child("uncaught");
  ASSERT_GT(child, 0);
  HWND report = nullptr;
  ASSERT_TRUE(pump_until([&report] { return (report = FindWindowA(nullptr, "Tavolin")) != nullptr; }, 10s))
      << "the report box titled with the application title";
  EXPECT_NE(FindWindowA(nullptr, "toolkit forms child"), nullptr) << "the form is loaded while the box shows";
  pump_for(200ms);
  int early = 0;
  EXPECT_EQ(waitpid(child, &early, WNOHANG), 0) << "the process waits for the box";
  ForeignClient closer;
  closer.send_close(report);
  const int status = wait_for(child, 10s);
  ASSERT_NE(status, -1) << "the process did not end after the box closed";
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << ": a later event ran";
  EXPECT_EQ(WEXITSTATUS(status), 5);
}

TEST(ProcessEnd, EndStopsTheProcessAtOnceWithoutLaterEvents) {
  const pid_t child = spawn_child("end");
  ASSERT_GT(child, 0);
  const int status = wait_for(child, 10s);
  ASSERT_NE(status, -1);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << ": a later event ran";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace forms_test
