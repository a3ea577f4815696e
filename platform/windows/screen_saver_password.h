// Windows only: finds the Windows 9x screen-saver password services at run time, since
// later systems lack them: PwdChangePasswordA of mpr.dll and VerifyScreenSavePwd of
// password.cpl. A library, once loaded, stays loaded for the life of the process.
#pragma once

#include "platform/win32.h"

namespace tavolin::windows {

enum class ServiceLookup { found, library_missing, entry_missing };

using PwdChangePasswordProc = DWORD(WINAPI*)(LPCSTR provider, HWND owner, DWORD reserved1,
                                             LPVOID reserved2);
using VerifyScreenSavePwdProc = BOOL(WINAPI*)(HWND owner);

template <class Proc>
struct ServiceEntry {
  ServiceLookup lookup = ServiceLookup::library_missing;
  Proc proc = nullptr;  // set when found
};

ServiceEntry<PwdChangePasswordProc> find_PwdChangePasswordA();
ServiceEntry<VerifyScreenSavePwdProc> find_VerifyScreenSavePwd();

}  // namespace tavolin::windows
