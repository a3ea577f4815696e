// What the system tells of itself: the screen size (GetSystemMetrics) and the colours of the
// classic Windows scheme (GetSysColor).
#include "platform/x11/api_user32.h"
#include "platform/x11/display.h"

#include <array>
#include <utility>

using namespace tavolin::x11;

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN: return DisplayWidth(display(), default_screen());
    case SM_CYSCREEN: return DisplayHeight(display(), default_screen());
    case 11: case 12: return 32;  // SM_CXICON, SM_CYICON
    case 13: case 14: return 32;  // SM_CXCURSOR, SM_CYCURSOR
    case 49: case 50: return 16;  // SM_CXSMICON, SM_CYSMICON
    default: return 0;
  }
}

DWORD GetSysColor(int index) {
  static constexpr std::array<std::pair<int, COLORREF>, 13> kColours{{
      {COLOR_WINDOW, RGB(255, 255, 255)},
      {COLOR_WINDOWTEXT, RGB(0, 0, 0)},
      {COLOR_BTNFACE, RGB(192, 192, 192)},
      {1, RGB(0, 128, 128)},     // COLOR_BACKGROUND
      {6, RGB(0, 0, 0)},         // COLOR_WINDOWFRAME
      {13, RGB(0, 0, 128)},      // COLOR_HIGHLIGHT
      {14, RGB(255, 255, 255)},  // COLOR_HIGHLIGHTTEXT
      {16, RGB(128, 128, 128)},  // COLOR_BTNSHADOW
      {17, RGB(128, 128, 128)},  // COLOR_GRAYTEXT
      {18, RGB(0, 0, 0)},        // COLOR_BTNTEXT
      {20, RGB(255, 255, 255)},  // COLOR_BTNHIGHLIGHT
      {21, RGB(64, 64, 64)},     // COLOR_3DDKSHADOW
      {22, RGB(223, 223, 223)},  // COLOR_3DLIGHT
  }};
  for (const auto& [colour_index, colour] : kColours)
    if (colour_index == index) return colour;
  return 0;
}
