// Colour settings resolved to RGB, and font settings made into GDI fonts at the screen's
// dots per inch (a size in points gives a character height of size * dpi / 72 pixels,
// rounded halves to even: 9.75 pt at 96 dpi is 13 pixels, 14.25 pt is 19).
#include "toolkit/appearance.h"

#include "toolkit/screen.h"

#include <cmath>

namespace toolkit {

COLORREF ResolveColor(COLORREF color) {
  if ((color & 0x80000000u) != 0) return GetSysColor(static_cast<int>(color & 0xFFu));
  return color & 0x00FFFFFFu;
}

FontHandle::FontHandle(const Font& font)
    : font_(CreateFontA(-static_cast<int>(std::nearbyint(font.size * Screen.DotsPerInch() / 72.0)), 0, 0, 0,
                        font.bold ? FW_BOLD : FW_NORMAL, font.italic ? TRUE : FALSE, FALSE, FALSE, font.charset,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                        font.name.c_str())) {}

FontHandle::~FontHandle() {
  if (font_ != nullptr) DeleteObject(font_);
}

}  // namespace toolkit
