// The application object: title, program folder and name, task-list flag, argument text.
#include "toolkit/app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using toolkit::App;

// Title is process-wide state, so the test puts the default back at its end; a later test that
// reads Title still sees it.
TEST(App, TitleIsTavolinUntilSet) {
  EXPECT_EQ(App::Title(), "Tavolin");
  App::set_Title("Other");
  EXPECT_EQ(App::Title(), "Other");
  App::set_Title("Tavolin");
}

// The expected folder comes from the Linux link /proc/self/exe. Path must be the running binary's
// folder with no trailing slash, and EXEName is checked against this test binary's own file name.
TEST(App, PathAndEXENameDescribeTheRunningProgram) {
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(App::Path(), program.parent_path().string());
  EXPECT_EQ(App::EXEName(), "toolkit_core_test");
  EXPECT_NE(App::Path().back(), '/');
}

// told starts true, so the first check proves the listener was called with false. The listener
// captures locals by reference, so it is cleared at the end, before they go out of scope.
TEST(App, TaskVisibleTellsTheListener) {
  bool told = true;
  int calls = 0;
  App::on_TaskVisible_changed([&](bool visible) {
    told = visible;
    ++calls;
  });
  EXPECT_TRUE(App::TaskVisible());
  App::set_TaskVisible(false);
  EXPECT_FALSE(App::TaskVisible());
  EXPECT_FALSE(told);
  App::set_TaskVisible(true);
  EXPECT_TRUE(told);
  EXPECT_EQ(calls, 2);
  App::on_TaskVisible_changed(nullptr);
}

// The first argument, the program, is dropped. One argument gives the empty string; three give the
// last two joined by one blank.
TEST(Command, IsTheArgumentsJoinedByBlanks) {
  const char* none[] = {"/usr/bin/tavolin"};
  toolkit::set_command_line(1, none);
  EXPECT_EQ(toolkit::Command(), "");
  const char* preview[] = {"/usr/bin/tavolin", "/p", "4194311"};
  toolkit::set_command_line(3, preview);
  EXPECT_EQ(toolkit::Command(), "/p 4194311");
}

// A quoted program path may be followed directly by its arguments. Blanks and tabs after the path
// are dropped, but the arguments' own trailing blanks stay. A quote that is never closed leaves no
// arguments.
TEST(Command, WindowsCommandLinesLoseTheProgramPathAndTheBlanksAfterIt) {
  const struct {
    const char* line;
    const char* arguments;
  } cases[] = {
      {"C:\\WINDOWS\\Tavolin.scr /S", "/S"},
      {"\"C:\\Program Files\\Tavolin.scr\" /p 1234", "/p 1234"},
      {"\"C:\\Program Files\\Tavolin.scr\"/c:5", "/c:5"},
      {"Tavolin.scr   \t /A 99 ", "/A 99 "},
      {"Tavolin.scr", ""},
      {"Tavolin.scr    ", ""},
      {"\"unclosed quote /S", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toolkit::arguments_of_command_line(c.line), c.arguments) << c.line;
  }
}

}  // namespace
