// A small program for the dialog tests: "change" calls PwdChangePasswordA, "verify" calls
// VerifyScreenSavePwd, each with "owned" on a window of its own as the owner; it prints the
// answer on stdout ("changed N", "verified N") and the owner's window id first when owned.
#include "platform/win32.h"

#include <cstdio>
#include <cstring>

namespace {

HWND make_owner() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "PasswordDialogProbeOwner";
  RegisterClassA(&wc);
  const HWND owner = CreateWindowExA(0, "PasswordDialogProbeOwner", "Probe owner", WS_OVERLAPPED | WS_CAPTION, 0, 0,
                                     640, 480, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(owner, SW_SHOW);
  return owner;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const bool owned = argc > 2 && std::strcmp(argv[2], "owned") == 0;
  const HWND owner = owned ? make_owner() : nullptr;
  if (owned) std::printf("owner %lu\n", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(owner)));
  std::fflush(stdout);
  if (std::strcmp(argv[1], "change") == 0) {
    std::printf("changed %lu\n", static_cast<unsigned long>(PwdChangePasswordA("SCRSAVE", owner, 0, nullptr)));
  } else if (std::strcmp(argv[1], "verify") == 0) {
    std::printf("verified %d\n", VerifyScreenSavePwd(owner));
  } else {
    return 2;
  }
  std::fflush(stdout);
  return 0;
}
