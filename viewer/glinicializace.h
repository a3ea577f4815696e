// Module GLinicializace: the OpenGL window set-up (pixel format, the fatal-error box, the
// palette set-up that no flow calls) and the wheel hook on Form1's Picture1.
#pragma once

#include "platform/win32.h"

#include <string_view>

namespace GLinicializace {

// The window procedure Picture1 had before HookWheel; 0 until the hook is installed.
inline WNDPROC PreviousWheelProc = nullptr;

// Chooses and sets the pixel format for an OpenGL window; FatalError when none matches.
void SetupPixelFormat(HDC hdc);

// The descriptor SetupPixelFormat hands to ChoosePixelFormat and SetPixelFormat.
PIXELFORMATDESCRIPTOR ViewerPixelFormat();

// "Fatal Error: <text>" in a critical-error box titled "Fatal Error In <title>", then the end.
[[noreturn]] void FatalError(std::string_view text);

// A grey-ramp logical palette for a palette pixel format; nothing when none is needed.
void SetupPalette(HDC hdc);

// Replaces the window's procedure by WheelWindowProc, keeping the previous one.
void HookWheel(HWND window);
// Zooms Form1 on WM_MOUSEWHEEL, then hands every message to the previous procedure.
LRESULT CALLBACK WheelWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Writes the previous procedure back; skipped while none is saved.
void UnhookWheel(HWND window);

}  // namespace GLinicializace
