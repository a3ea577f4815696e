// The program's life: the start-up routine, then the message loop while at least one form
// is loaded; End() ends the process at once. main (or WinMain, with __argc and __argv) calls
//   return toolkit::RunProgram(argc, argv, Main);
#pragma once

#include "platform/win32.h"

#include <vector>

namespace toolkit {

// Stores the arguments for Command() (elsewhere than Windows; there Command() reads the
// command line itself), runs main_routine guarded (an uncaught run-time error gets its
// report and ends the process), then dispatches messages while a form is loaded. When none
// is (any more), raises Form_Terminate of every form that was loaded and returns 0.
int RunProgram(int argc, char** argv, void (*main_routine)());

// Ends the process at once (ExitProcess(0)): no event of any form runs after it.
[[noreturn]] void End();

// Whether any form of the program is loaded, and the windows of the loaded forms.
bool AnyFormLoaded();
std::vector<HWND> LoadedFormWindows();

// Dispatches the messages waiting now (timers included), without blocking: for tests and
// for waiting loops inside events.
void DoEvents();

}  // namespace toolkit
