// The Windows 9x screen-saver password services as the shell calls them:
// PwdChangePasswordA of mpr.dll and VerifyScreenSavePwd of password.cpl. The layer offers
// them elsewhere; on Windows they are bound at their first call (password_services.cpp),
// and a system without them raises run-time error 48 (no library) or 453 (no entry point).
#pragma once

#include "platform/win32.h"

#ifdef _WIN32
DWORD PwdChangePasswordA(LPCSTR provider, HWND owner, DWORD reserved1, LPVOID reserved2);
BOOL VerifyScreenSavePwd(HWND owner);
#endif
