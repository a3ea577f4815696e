// An mpr.dll for the Wine stage that lacks PwdChangePasswordA: the library loads, the entry
// point is missing.
#include <windows.h>

extern "C" __declspec(dllexport) DWORD WINAPI WNetGetLastErrorA(LPDWORD, LPSTR, DWORD, LPSTR, DWORD) {
  return ERROR_NOT_SUPPORTED;
}
