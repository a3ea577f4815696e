// What ends the process: an uncaught run-time error inside an event (the report box titled
// with the application title, then the end with the error number), and End (at once, no
// later event). Each runs in a child process on the same display.
#include "forms_test_support.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <optional>

namespace forms_test {
namespace {

using test_support::ChildProcess;

TEST(ProcessEnd, UncaughtErrorInAnEventShowsTheReportAndEndsTheProcess) {
  ChildProcess child({.arguments = {FORMS_CHILD, "uncaught"}});
  HWND report = nullptr;
  ASSERT_TRUE(pump_until([&report] { return (report = FindWindowA(nullptr, "Tavolin")) != nullptr; }, 10s))
      << "the report box titled with the application title";
  EXPECT_NE(FindWindowA(nullptr, "toolkit forms child"), nullptr) << "the form is loaded while the box shows";
  pump_for(200ms);
  EXPECT_TRUE(child.running()) << "the process waits for the box";
  ForeignClient closer;
  closer.send_close(report);
  const std::optional<int> ended = child.wait_for_exit(10s);
  ASSERT_TRUE(ended.has_value()) << "the process did not end after the box closed";
  const int status = *ended;
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << ": a later event ran";
  EXPECT_EQ(WEXITSTATUS(status), 5);
}

TEST(ProcessEnd, EndStopsTheProcessAtOnceWithoutLaterEvents) {
  ChildProcess child({.arguments = {FORMS_CHILD, "end"}});
  const std::optional<int> ended = child.wait_for_exit(10s);
  ASSERT_TRUE(ended.has_value());
  const int status = *ended;
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << ": a later event ran";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace forms_test
