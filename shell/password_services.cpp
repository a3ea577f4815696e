// Windows only: the shell's binding of the 9x screen-saver password services, looked up at
// their first call; a system that lacks them gets the run-time error that the toolkit
// reports (48 for a missing library, 453 for a missing entry point).
#ifdef _WIN32
#include "shell/password_services.h"

#include "platform/windows/screen_saver_password.h"
#include "toolkit/runtime_error.h"

namespace {

template <class Proc>
Proc bound(const tavolin::windows::ServiceEntry<Proc>& entry, const char* name,
           const char* library) {
  switch (entry.lookup) {
    case tavolin::windows::ServiceLookup::found:
      return entry.proc;
    case tavolin::windows::ServiceLookup::library_missing:
      throw toolkit::RuntimeError(toolkit::error::error_loading_dll);
    case tavolin::windows::ServiceLookup::entry_missing:
      break;
  }
  throw toolkit::dll_entry_point_error(name, library);
}

}  // namespace

DWORD PwdChangePasswordA(LPCSTR provider, HWND owner, DWORD reserved1, LPVOID reserved2) {
  const auto call =
      bound(tavolin::windows::find_PwdChangePasswordA(), "PwdChangePasswordA", "mpr.dll");
  return call(provider, owner, reserved1, reserved2);
}

BOOL VerifyScreenSavePwd(HWND owner) {
  const auto call =
      bound(tavolin::windows::find_VerifyScreenSavePwd(), "VerifyScreenSavePwd", "password.cpl");
  return call(owner);
}
#endif
