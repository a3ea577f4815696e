// Module GLinicializace: the pixel format of the OpenGL window, the fatal-error box, the
// palette set-up for palette formats, and the wheel hook on Form1's Picture1.
#include "viewer/glinicializace.h"

#include "toolkit/app.h"
#include "toolkit/msgbox.h"
#include "toolkit/program.h"
#include "toolkit/runtime_error.h"
#include "toolkit/val.h"
#include "viewer/form1.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace GLinicializace {

PIXELFORMATDESCRIPTOR ViewerPixelFormat() {
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof(PIXELFORMATDESCRIPTOR);
  pfd.nVersion = 2;
  pfd.dwFlags = PFD_DOUBLEBUFFER | PFD_SUPPORT_OPENGL;  // no PFD_DRAW_TO_WINDOW
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 24;
  pfd.cDepthBits = 24;
  pfd.iLayerType = PFD_MAIN_PLANE;
  return pfd;
}

void SetupPixelFormat(HDC hdc) {
  const PIXELFORMATDESCRIPTOR pfd = ViewerPixelFormat();
  // Held as a 16-bit integer: an index above 32767 is an Overflow error.
  const std::int16_t index = toolkit::CInt(ChoosePixelFormat(hdc, &pfd));
  if (index == 0) FatalError("Could not retrieve pixel format!");
  SetPixelFormat(hdc, index, &pfd);
}

void FatalError(std::string_view text) {
  toolkit::MsgBox(std::string("Fatal Error: ") + std::string(text), MB_OK | MB_ICONERROR,
                  "Fatal Error In " + toolkit::App::Title());
  toolkit::End();
}

namespace {

// Windows' LOGPALETTE with room for 256 entries.
struct LogPalette256 {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[256];
};

}  // namespace

void SetupPalette(HDC hdc) {
  const int format = GetPixelFormat(hdc);
  PIXELFORMATDESCRIPTOR pfd{};
  DescribePixelFormat(hdc, format, sizeof(PIXELFORMATDESCRIPTOR), &pfd);
  if ((pfd.dwFlags & PFD_NEED_PALETTE) == 0) return;

  // 2 to the power of the colour bits as a 32-bit integer: from 31 bits on an Overflow error.
  const std::int32_t entries = toolkit::CLng(std::ldexp(1.0, pfd.cColorBits));
  // The record holds 256 entries: a larger palette fails before any palette is made.
  if (entries > 256) toolkit::raise_error(toolkit::error::subscript_out_of_range);
  LogPalette256 record{};
  record.palVersion = 0x300;
  record.palNumEntries = static_cast<WORD>(entries);
  for (std::int32_t i = 0; i < entries; ++i) {
    const auto grey = static_cast<BYTE>(i);
    record.palPalEntry[i] = {grey, grey, grey, 0};  // a grey ramp
  }
  const HPALETTE palette = CreatePalette(reinterpret_cast<const LOGPALETTE*>(&record));
  if (palette != nullptr) {
    SelectPalette(hdc, palette, FALSE);
    RealizePalette(hdc);
  }
}

void HookWheel(HWND window) {
  PreviousWheelProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WheelWindowProc)));
}

LRESULT CALLBACK WheelWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT answer = 0;  // stays 0 when handing the message on fails
  if (msg == WM_MOUSEWHEEL) {
    // The zoom and its redraw come before the message is handed on; the sign of the
    // 32-bit wParam is the wheel's direction.
    toolkit::resume_next([&] { Form1().scroll_move(static_cast<std::int32_t>(static_cast<DWORD>(wParam))); });
  }
  toolkit::resume_next([&] { answer = CallWindowProcA(PreviousWheelProc, hwnd, msg, wParam, lParam); });
  return answer;
}

void UnhookWheel(HWND window) {
  // Nothing saved (the hook never went in): writing 0 back would leave the window without
  // a procedure, so the removal is skipped.
  if (PreviousWheelProc == nullptr) return;
  SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PreviousWheelProc));
}

}  // namespace GLinicializace
