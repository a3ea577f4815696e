// What the toolkit's forms and controls look like: colours (an RGB value or a system colour
// index) and fonts (name, size in points, style, character set). Settings only; forms,
// picture boxes and labels turn them into GDI objects when they draw.
#pragma once

#include "platform/win32.h"

#include <string>

namespace toolkit {

// A colour setting: RGB(r, g, b), or SystemColor(COLOR_WINDOW) for a system colour index
// (the high bit set, as the toolkit stores it: COLOR_WINDOW gives 0x80000005).
constexpr COLORREF SystemColor(int index) { return 0x80000000u | static_cast<COLORREF>(index); }

// The RGB value of a colour setting (system colours through GetSysColor).
COLORREF ResolveColor(COLORREF color);

// A font setting. The size is in points (9.75, 14.25 ...), turned into pixels with the
// screen's dots per inch when the font is made.
struct Font {
  std::string name = "MS Sans Serif";
  double size = 8.25;
  bool bold = false;
  bool italic = false;
  DWORD charset = DEFAULT_CHARSET;
};

// The font's GDI object, owned: deleted when this goes.
class FontHandle {
 public:
  explicit FontHandle(const Font& font);
  ~FontHandle();
  FontHandle(const FontHandle&) = delete;
  FontHandle& operator=(const FontHandle&) = delete;
  HFONT get() const { return font_; }

 private:
  HFONT font_;
};

}  // namespace toolkit
