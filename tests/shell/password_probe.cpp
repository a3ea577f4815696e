// A small program for the "/A" tests: asks for the screen-saver password the way the
// shell's check does and prints the answer ("verified N"). "direct" calls
// VerifyScreenSavePwd with no owner; "module" runs EkranKoruYordam's VerifyPassword, which
// hands it the viewer window (loading it, unseen).
#include "shell/ekran_koru_yordam.h"
#include "toolkit/program.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  if (std::strcmp(argv[1], "direct") == 0) {
    std::printf("verified %d\n", VerifyScreenSavePwd(nullptr));
  } else if (std::strcmp(argv[1], "module") == 0) {
    std::printf("verified %d\n", EkranKoruYordam::VerifyPassword());
  } else {
    return 2;
  }
  std::fflush(stdout);
  // Ends as the program does, at once: the viewer window may still be loaded.
  toolkit::End();
}
