// The program's life: the start-up routine, the loop while a form is loaded, the end of the
// loop with the last unload, and Form_Terminate after it for every form loaded in the run.
#include "forms_test_support.h"
#include "recording_form.h"
#include "toolkit/app.h"
#include "toolkit/program.h"
#include "toolkit/timer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace forms_test {
namespace {

using ::testing::ElementsAre;

// A form that unloads itself at its timer's first tick.
class SelfClosingForm : public RecordingForm {
 public:
  SelfClosingForm(EventLog& log, std::string name, std::int32_t after_ms)
      : RecordingForm(plain_form(), log, std::move(name)), closer{*this, {.interval = after_ms}} {
    closer.Tick = [this] { Unload(); };
  }
  toolkit::Timer closer;
};

// The start-up routine is a plain function, as the program's Main is.
EventLog* g_log = nullptr;
std::vector<SelfClosingForm*> g_forms;

void show_forms() {
  g_log->push_back("Main");
  for (SelfClosingForm* form : g_forms) form->Show();
  g_log->push_back("Main returns");
}

int run(std::vector<SelfClosingForm*> forms, EventLog& log) {
  g_log = &log;
  g_forms = std::move(forms);
  char program[] = "tavolin";
  char argument[] = "/S";
  char* argv[] = {program, argument, nullptr};
  return toolkit::RunProgram(2, argv, &show_forms);
}

TEST(Program, LoopEndsWithTheLastUnloadAndThenTheFormTerminates) {
  EventLog log;
  SelfClosingForm form(log, "", 30);
  EXPECT_EQ(run({&form}, log), 0);
  EXPECT_THAT(log, ElementsAre("Main", "Load", "Resize", "Activate", "Main returns", "Unload", "Terminate"));
  EXPECT_FALSE(toolkit::AnyFormLoaded());
  EXPECT_EQ(toolkit::Command(), "/S");
}

TEST(Program, LoopLivesWhileAnyFormIsLoaded) {
  EventLog log;
  SelfClosingForm early(log, "A", 20);
  SelfClosingForm late(log, "B", 200);
  EXPECT_EQ(run({&early, &late}, log), 0);
  const auto position = [&log](const std::string& event) { return std::ranges::find(log, event) - log.begin(); };
  EXPECT_LT(position("A:Unload"), position("B:Unload"));
  EXPECT_LT(position("B:Unload"), position("A:Terminate")) << "terminate waits for the end of the loop";
  EXPECT_THAT(std::vector<std::string>(log.end() - 2, log.end()), ElementsAre("A:Terminate", "B:Terminate"));
}

TEST(Program, NoFormLoadedEndsTheProgramWhenTheStartUpRoutineReturns) {
  EventLog log;
  EXPECT_EQ(run({}, log), 0);
  EXPECT_THAT(log, ElementsAre("Main", "Main returns"));
}

TEST(Program, LoadedFormWindowsListsOnlyLoadedForms) {
  EventLog log;
  RecordingForm shown(plain_form(), log);
  RecordingForm not_loaded(plain_form(), log);
  shown.Load();
  EXPECT_THAT(toolkit::LoadedFormWindows(), ElementsAre(shown.hWnd()));
  shown.Unload();
  EXPECT_TRUE(toolkit::LoadedFormWindows().empty());
}

TEST(Program, HidingTheProgramFromTheTaskListMarksItsWindows) {
  EventLog log;
  RecordingForm form(plain_form(), log);
  form.Load();
  toolkit::App::set_TaskVisible(false);
  EXPECT_NE(static_cast<DWORD>(GetWindowLongA(form.hWnd(), GWL_EXSTYLE)) & WS_EX_TOOLWINDOW, 0u);
  toolkit::App::set_TaskVisible(true);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(form.hWnd(), GWL_EXSTYLE)) & WS_EX_TOOLWINDOW, 0u);
}

}  // namespace
}  // namespace forms_test
