// Painting: windows marked for painting (Expose, InvalidateRect) get WM_PAINT from the message
// loop; BeginPaint hands out the window's own device context, erasing with WM_ERASEBKGND first
// when asked; UpdateWindow paints at once.
#include "platform/x11/api_gdi32.h"
#include "platform/x11/api_user32.h"
#include "platform/x11/window_table.h"

namespace tavolin::x11 {

LRESULT erase_window_background(HWND hwnd, HDC hdc) {
  const WindowRecord* const record = find_window(hwnd);
  if (record == nullptr || record->background == nullptr || hdc == nullptr) return 0;
  const RECT client{0, 0, record->width, record->height};
  const auto value = reinterpret_cast<std::uintptr_t>(record->background);
  if (value <= 31) {
    // A system colour given as COLOR_x + 1, as class backgrounds may be.
    const HBRUSH brush = CreateSolidBrush(GetSysColor(static_cast<int>(value) - 1));
    FillRect(hdc, &client, brush);
    DeleteObject(brush);
  } else {
    FillRect(hdc, &client, record->background);
  }
  return 1;
}

}  // namespace tavolin::x11

using namespace tavolin::x11;

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
  WindowRecord* record = find_window(hwnd);
  if (record == nullptr || paint == nullptr) return nullptr;
  const bool erase = record->needs_erase;
  record->needs_paint = record->needs_erase = false;
  const HDC hdc = GetDC(hwnd);
  *paint = PAINTSTRUCT{};
  paint->hdc = hdc;
  paint->fErase = erase && SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) == 0 ? TRUE : FALSE;
  record = find_window(hwnd);
  if (record != nullptr) paint->rcPaint = RECT{0, 0, record->width, record->height};
  return hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
  if (paint == nullptr) return FALSE;
  ReleaseDC(hwnd, paint->hdc);
  return TRUE;
}

// The whole client area is painted again whatever the rectangle; NULL marks every window of ours.
BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL erase) {
  if (hwnd == nullptr) {
    for (const Window xid : all_windows()) InvalidateRect(to_hwnd(xid), nullptr, erase);
    return TRUE;
  }
  WindowRecord* const record = find_window(hwnd);
  if (record == nullptr) return FALSE;
  record->needs_paint = true;
  if (erase) record->needs_erase = true;
  return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
  WindowRecord* const record = find_window(hwnd);
  if (record == nullptr) return FALSE;
  if (!record->needs_paint) return TRUE;
  record->needs_paint = false;
  SendMessageA(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}
