// Text on a device context: CreateFontA mapped onto fontconfig and Xft (face, height, weight,
// italic), text colour and background, TextOutA of UTF-8 text with its cell's top at y, and
// GetTextExtentPoint32A. Windows faces that no Linux system has map to generic families.
#include "platform/x11/api_gdi32.h"
#include "platform/x11/dc.h"
#include "platform/x11/display.h"
#include "platform/x11/gdi_objects.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <optional>
#include <string>
#include <utility>

namespace tavolin::x11 {
namespace {

// One row of face_aliases: a face matched ignoring case is asked of fontconfig as the family
// instead.
struct FaceAlias {
  const char* windows_face;
  const char* family;
};
// Bitmap and dialog faces of Windows; TrueType faces (Times New Roman, Arial...) are left to
// fontconfig's own metric aliases.
constexpr FaceAlias face_aliases[] = {
    {"MS Sans Serif", "sans-serif"}, {"MS Shell Dlg", "sans-serif"}, {"MS Shell Dlg 2", "sans-serif"},
    {"System", "sans-serif"},        {"Small Fonts", "sans-serif"},  {"MS Serif", "serif"},
    {"Courier", "monospace"},        {"Fixedsys", "monospace"},      {"Terminal", "monospace"},
};

// CreateFontA's pitch and family byte as generic_family reads it: the low two bits hold the pitch,
// the high four the family.
constexpr DWORD fixed_pitch = 1;
constexpr DWORD family_roman = 0x10;
constexpr DWORD family_modern = 0x30;
constexpr DWORD family_mask = 0xF0;
constexpr DWORD non_antialiased_quality = 3;
constexpr int default_cell_height = 16;

// An empty face is left out of the pattern, and generic always follows it as the fallback; weight
// is on the 1 to 1000 scale.
struct FontRequest {
  std::string face;
  const char* generic;
  int weight;
  bool italic;
  DWORD quality;
};

// Fixed pitch is tested together with the modern family, so it wins over roman: 0x11 and 0x31 give
// monospace, 0x12 gives serif, 0 gives sans-serif.
const char* generic_family(DWORD pitchAndFamily) {
  if ((pitchAndFamily & family_mask) == family_modern || (pitchAndFamily & 3) == fixed_pitch) return "monospace";
  if ((pitchAndFamily & family_mask) == family_roman) return "serif";
  return "sans-serif";
}

// Null becomes an empty face; a face with no alias passes through for fontconfig to resolve or
// substitute.
std::string family_for(const char* face) {
  if (face == nullptr) return {};
  for (const FaceAlias& alias : face_aliases) {
    if (strcasecmp(face, alias.windows_face) == 0) return alias.family;
  }
  return face;
}

struct FcPatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};

// The face goes in before the generic family, so fontconfig prefers it. Only the two explicit
// qualities set antialiasing; any other quality keeps Xft's default. Returns null when nothing
// matches or the match cannot be opened.
std::unique_ptr<XftFont, XftFontDeleter> open_font(const FontRequest& request, double pixel_size) {
  const std::unique_ptr<FcPattern, FcPatternDeleter> pattern(FcPatternCreate());
  const auto text = [](const std::string& s) { return reinterpret_cast<const FcChar8*>(s.c_str()); };
  if (!request.face.empty()) FcPatternAddString(pattern.get(), FC_FAMILY, text(request.face));
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(request.generic));
  FcPatternAddDouble(pattern.get(), FC_PIXEL_SIZE, pixel_size);
  // Maps the 1 to 1000 weight (400 normal, 700 bold) onto fontconfig's own weight scale.
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, FcWeightFromOpenType(request.weight));
  FcPatternAddInteger(pattern.get(), FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  if (request.quality == ANTIALIASED_QUALITY) FcPatternAddBool(pattern.get(), FC_ANTIALIAS, FcTrue);
  if (request.quality == non_antialiased_quality) FcPatternAddBool(pattern.get(), FC_ANTIALIAS, FcFalse);
  XftResult result{};
  FcPattern* match = XftFontMatch(display(), default_screen(), pattern.get(), &result);
  if (match == nullptr) return nullptr;
  XftFont* font = XftFontOpenPattern(display(), match);  // owns match from here on
  // Only a failed open leaves the match for this function to free.
  if (font == nullptr) FcPatternDestroy(match);
  return std::unique_ptr<XftFont, XftFontDeleter>(font);
}

int cell_height(const XftFont& font) { return font.ascent + font.descent; }

// A negative height is the character height (em size) in pixels, a positive one the cell
// height (ascent plus descent), 0 the default cell height.
std::unique_ptr<XftFont, XftFontDeleter> open_font_of_height(const FontRequest& request, int height) {
  // A character height is used directly as the pixel size: -12 asks for 12 pixels.
  if (height < 0) return open_font(request, -static_cast<double>(height));
  const int wanted = height == 0 ? default_cell_height : height;
  auto first = open_font(request, wanted);
  // A first font whose cell is not positive is kept as it is rather than divided by.
  if (!first || cell_height(*first) == wanted || cell_height(*first) <= 0) return first;
  // Scales by the cell's ratio: wanted 16 with a first cell of 19 reopens at 16 * 16 / 19, about
  // 13.5 pixels, whose cell comes near 16; if that open fails, the first font stands.
  const double scaled = static_cast<double>(wanted) * wanted / cell_height(*first);
  auto second = open_font(request, scaled);
  return second ? std::move(second) : std::move(first);
}

// A device context without a live font of its own draws with the stock font.
GdiFont* selected_font(const DeviceContext& dc) {
  if (GdiFont* font = find_gdi<GdiFont>(dc.font)) return font;
  return find_gdi<GdiFont>(stock_font());
}

// Owns one colour for one drawing call. It is freed on scope exit, and only if allocation
// succeeded; copying is deleted so that it is freed once.
struct XftColorHolder {
  XftColorHolder(const DeviceContext& dc, COLORREF colour) : visual(dc.visual), colormap(dc.colormap) {
    // Widens 8 bits to 16: 255 * 257 = 65535 and 128 * 257 = 32896; alpha is always full.
    const auto wide = [](BYTE v) { return static_cast<unsigned short>(v * 257); };
    const XRenderColor render{wide(GetRValue(colour)), wide(GetGValue(colour)), wide(GetBValue(colour)), 0xFFFF};
    allocated = XftColorAllocValue(display(), visual, colormap, &render, &color) != 0;
  }
  ~XftColorHolder() {
    if (allocated) XftColorFree(display(), visual, colormap, &color);
  }
  XftColorHolder(const XftColorHolder&) = delete;
  XftColorHolder& operator=(const XftColorHolder&) = delete;
  Visual* visual;
  Colormap colormap;
  XftColor color{};
  bool allocated = false;
};

// count is in UTF-8 bytes. Null text or a negative count is refused, and a count of 0 gives zero
// extents without asking Xft.
std::optional<XGlyphInfo> measure(const XftFont& font, LPCSTR text, int count) {
  if (text == nullptr || count < 0) return std::nullopt;
  XGlyphInfo extents{};
  if (count > 0) {
    XftTextExtentsUtf8(display(), const_cast<XftFont*>(&font), reinterpret_cast<const FcChar8*>(text), count,
                       &extents);
  }
  return extents;
}

}  // namespace

// Opened once, at the default cell height of 16; if that open fails, the stock font has no Xft
// font and the text functions return FALSE for it.
HGDIOBJ stock_font() {
  static const HGDIOBJ font = add_stock_object(
      GdiFont{open_font_of_height(FontRequest{"", "sans-serif", FW_NORMAL, false, DEFAULT_QUALITY}, 0)});
  return font;
}

}  // namespace tavolin::x11

using namespace tavolin::x11;

// Width, angles, underline, strike-out, character set and precisions are ignored. A weight of 0 or
// below becomes FW_NORMAL, and a weight above 1000 is cut to 1000.
HFONT CreateFontA(int height, int /*width*/, int /*escapement*/, int /*orientation*/, int weight, DWORD italic,
                  DWORD /*underline*/, DWORD /*strikeOut*/, DWORD /*charSet*/, DWORD /*outPrecision*/,
                  DWORD /*clipPrecision*/, DWORD quality, DWORD pitchAndFamily, LPCSTR faceName) {
  const FontRequest request{family_for(faceName), generic_family(pitchAndFamily),
                            weight <= 0 ? FW_NORMAL : std::min(weight, 1000), italic != 0, quality};
  auto font = open_font_of_height(request, height);
  if (!font) return nullptr;
  return add_gdi_object(GdiFont{std::move(font)});
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
  DeviceContext* dc = find_dc(hdc);
  if (dc == nullptr) return CLR_INVALID;
  // The top byte is dropped: 0x02FF0000 is stored as 0x00FF0000.
  return std::exchange(dc->text_color, color & 0x00FFFFFF);
}

int SetBkMode(HDC hdc, int mode) {
  DeviceContext* dc = find_dc(hdc);
  // Any other mode is refused with 0, and the current mode is kept.
  if (dc == nullptr || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  return std::exchange(dc->background_mode, mode);
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
  DeviceContext* dc = find_dc(hdc);
  if (dc == nullptr) return CLR_INVALID;
  return std::exchange(dc->background_color, color & 0x00FFFFFF);
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int count) {
  DeviceContext* dc = find_dc(hdc);
  if (dc == nullptr) return FALSE;
  const GdiFont* font = selected_font(*dc);
  if (font == nullptr || !font->xft) return FALSE;
  const std::optional<XGlyphInfo> extents = measure(*font->xft, text, count);
  if (!extents) return FALSE;
  XftDraw* draw = dc_xft_draw(*dc);
  if (draw == nullptr) return FALSE;
  // The box starts at the cell's top and spans the advance width and the cell height; text with no
  // advance paints none.
  if (dc->background_mode == OPAQUE && extents->xOff > 0) {
    const XftColorHolder background(*dc, dc->background_color);
    XftDrawRect(draw, &background.color, x, y, static_cast<unsigned>(extents->xOff),
                static_cast<unsigned>(cell_height(*font->xft)));
  }
  const XftColorHolder foreground(*dc, dc->text_color);
  // Xft draws at the baseline: y 10 with ascent 13 puts the baseline at 23, so y is the cell's
  // top.
  XftDrawStringUtf8(draw, &foreground.color, font->xft.get(), x, y + font->xft->ascent,
                    reinterpret_cast<const FcChar8*>(text), count);
  XFlush(display());
  return TRUE;
}

// cx is the advance width and cy the cell height for any text, so an empty string gives cx 0 and a
// full-cell cy.
BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, SIZE* size) {
  const DeviceContext* dc = find_dc(hdc);
  if (dc == nullptr || size == nullptr) return FALSE;
  const GdiFont* font = selected_font(*dc);
  if (font == nullptr || !font->xft) return FALSE;
  const std::optional<XGlyphInfo> extents = measure(*font->xft, text, count);
  if (!extents) return FALSE;
  size->cx = extents->xOff;
  size->cy = cell_height(*font->xft);
  return TRUE;
}
