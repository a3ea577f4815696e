// The program's life: the start-up routine under the run-time error guard, the message loop
// while a form is loaded, Form_Terminate at its end, and End.
#include "toolkit/program.h"

#include "toolkit/app.h"
#include "toolkit/forms_internal.h"
#include "toolkit/runtime_error.h"

namespace toolkit {

int RunProgram([[maybe_unused]] int argc, [[maybe_unused]] char** argv, void (*main_routine)()) {
#ifndef _WIN32
  set_command_line(argc, argv);
#endif
  run_guarded(main_routine);
  MSG message{};
  while (FormEvents::AnyLoaded() && GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  FormEvents::TerminateLoadedForms();
  return 0;
}

void End() { ExitProcess(0); }

bool AnyFormLoaded() { return FormEvents::AnyLoaded(); }

std::vector<HWND> LoadedFormWindows() { return FormEvents::LoadedWindows(); }

void DoEvents() {
  MSG message{};
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

}  // namespace toolkit
