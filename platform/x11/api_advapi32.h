// advapi32's registry reads, on a per-user REGEDIT4 text file, and the screen-saver
// password services (mpr.dll's change dialog, password.cpl's check) on our own dialogs and
// a salted slow hash.
#pragma once

#include "platform/x11/api_types.h"

// Declared with C linkage, as Windows declares them: one plain symbol a function, whatever its
// parameter types (so a test can wrap it by its name).
extern "C" {

// registry (registry.cpp)
LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM desired, PHKEY result);
LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                         LPDWORD dataSize);
LSTATUS RegCloseKey(HKEY key);

// screen-saver password services (password.cpp)
DWORD PwdChangePasswordA(LPCSTR provider, HWND owner, DWORD reserved1, LPVOID reserved2);
BOOL VerifyScreenSavePwd(HWND owner);

}  // extern "C"
