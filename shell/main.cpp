// The program: the process begins in EkranKoruYordam's Main and then lives, in the
// toolkit's message loop, as long as one of its forms is loaded.
#include "platform/win32.h"
#include "shell/ekran_koru_yordam.h"
#include "toolkit/program.h"

#ifdef _WIN32
#include <cstdlib>

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*command_line*/,
                   int /*show*/) {
  return toolkit::RunProgram(__argc, __argv, EkranKoruYordam::Main);
}
#else
// The process ends as End ends it, at once: static objects are never torn down, so no end of
// the program depends on the order in which they were made.
int main(int argc, char** argv) {
  ExitProcess(static_cast<UINT>(toolkit::RunProgram(argc, argv, EkranKoruYordam::Main)));
}
#endif
