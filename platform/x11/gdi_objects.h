// The GDI object table: brushes, fonts and palettes behind HGDIOBJ handles, owned here until
// DeleteObject (stock objects live for the process). Handles are never reused, so a stale
// handle finds nothing instead of another object. Internal to platform/x11.
#pragma once

#include "platform/x11/api_types.h"

#include <X11/Xft/Xft.h>

#include <memory>
#include <variant>
#include <vector>

namespace tavolin::x11 {

struct GdiBrush {
  COLORREF color;
};

struct GdiPalette {
  std::vector<PALETTEENTRY> entries;
};

struct XftFontDeleter {
  void operator()(XftFont* font) const;
};
struct GdiFont {
  std::unique_ptr<XftFont, XftFontDeleter> xft;
};

using GdiObject = std::variant<GdiBrush, GdiPalette, GdiFont>;

HGDIOBJ add_gdi_object(GdiObject object);
// A stock object: DeleteObject accepts it and keeps it.
HGDIOBJ add_stock_object(GdiObject object);
GdiObject* find_gdi_object(HGDIOBJ handle);
// false for a handle that names no object
bool delete_gdi_object(HGDIOBJ handle);

template <class T>
T* find_gdi(HGDIOBJ handle) {
  GdiObject* object = find_gdi_object(handle);
  return object == nullptr ? nullptr : std::get_if<T>(object);
}

// The stock objects a fresh device context has selected (draw.cpp, text.cpp, pixel_format.cpp).
HGDIOBJ stock_brush();
HGDIOBJ stock_font();
HGDIOBJ stock_palette();

}  // namespace tavolin::x11
