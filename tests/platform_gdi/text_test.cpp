// Text: faces resolved through fontconfig, heights in pixels, extents, and TextOutA read back
// from the server (cell top at y, text colour, opaque and transparent backgrounds).
// gtest first: Xlib's macros (None, Bool) would clash with its names
#include <gtest/gtest.h>

#include "platform/x11/gdi_objects.h"
#include "test_windows.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <string>

namespace {

using gdi_test::read_area;
using gdi_test::read_pixel;
using gdi_test::WindowPair;

constexpr COLORREF white = RGB(255, 255, 255);
// 14.25 points at 96 dots per inch, as a character height
constexpr int title_height = -19;

// Width 0 lets the width follow from the height; only face, height, weight and italic vary between
// the tests, and every font asks for the Turkish character set.
HFONT make_font(const char* face, int height, int weight = FW_NORMAL, bool italic = false) {
  return CreateFontA(height, 0, 0, 0, weight, italic ? 1 : 0, 0, 0, TURKISH_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
}

// Reads back the family fontconfig chose: the first FC_FAMILY string of the Xft pattern behind the
// handle, or an empty string when the handle is unknown or the pattern has no family.
std::string family_of(HFONT font) {
  const auto* found = tavolin::x11::find_gdi<tavolin::x11::GdiFont>(font);
  FcChar8* family = nullptr;
  if (found == nullptr || FcPatternGetString(found->xft->pattern, FC_FAMILY, 0, &family) != FcResultMatch) return {};
  // Copied into the std::string while the pattern that owns the bytes is still alive.
  return reinterpret_cast<const char*>(family);
}

class TextTest : public testing::Test {
 protected:
  // Leaves the font selected in dc, so tests select nullptr before deleting it. The size starts at
  // -1, -1 so a call that writes nothing shows up in the checks.
  SIZE extent(HFONT font, const std::string& text) {
    SelectObject(dc, font);
    SIZE size{-1, -1};
    EXPECT_EQ(GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size), TRUE);
    return size;
  }

  WindowPair windows;
  // Initialised after windows because members are built in declaration order; moving it above
  // windows would ask for the DC of a child not yet created.
  HDC dc = GetDC(windows.child());  // 120x90, white
};

TEST_F(TextTest, WindowsFacesResolveToInstalledFamilies) {
  const HFONT times = make_font("Times New Roman", title_height);
  EXPECT_EQ(family_of(times), "Liberation Serif");
  const HFONT ms_sans = make_font("MS Sans Serif", -13);
  const HFONT sans = make_font("sans-serif", -13);
  EXPECT_FALSE(family_of(ms_sans).empty());
  // A Windows-only face falls back to the same family as the generic sans-serif alias, and that
  // family differs from the serif one.
  EXPECT_EQ(family_of(ms_sans), family_of(sans));
  EXPECT_NE(family_of(ms_sans), family_of(times));
  for (const HFONT font : {times, ms_sans, sans}) EXPECT_EQ(DeleteObject(font), TRUE);
}

TEST_F(TextTest, TitleExtentIsPlausibleAndBoldIsWider) {
  const HFONT regular = make_font("Times New Roman", title_height);
  const HFONT bold = make_font("Times New Roman", title_height, FW_BOLD);
  const SIZE plain = extent(regular, "Tavolin");
  const SIZE heavy = extent(bold, "Tavolin");
  EXPECT_GE(plain.cx, 45);
  EXPECT_LE(plain.cx, 80);
  EXPECT_GE(plain.cy, 19);  // the cell is at least the character height
  EXPECT_LE(plain.cy, 26);
  EXPECT_GT(heavy.cx, plain.cx);
  EXPECT_GT(extent(regular, "Tavolin Tavolin").cx, plain.cx);
  // The empty string is measured too: no width, but the height of a cell all the same.
  const SIZE none = extent(regular, "");
  EXPECT_EQ(none.cx, 0);
  EXPECT_EQ(none.cy, plain.cy);
  SIZE size{};
  // A count of -1 is refused rather than taken as a NUL-terminated length.
  EXPECT_EQ(GetTextExtentPoint32A(dc, "x", -1, &size), FALSE);
  SelectObject(dc, nullptr);
  DeleteObject(regular);
  DeleteObject(bold);
}

TEST_F(TextTest, ItalicAndWeightReachFontconfig) {
  const HFONT font = make_font("Times New Roman", title_height, FW_BOLD, true);
  const auto* found = tavolin::x11::find_gdi<tavolin::x11::GdiFont>(font);
  ASSERT_NE(found, nullptr);
  int slant = -1;
  int weight = -1;
  // Values stay at -1 when the property is missing, so a pattern without slant or weight fails the
  // checks below.
  FcPatternGetInteger(found->xft->pattern, FC_SLANT, 0, &slant);
  FcPatternGetInteger(found->xft->pattern, FC_WEIGHT, 0, &weight);
  EXPECT_EQ(slant, FC_SLANT_ITALIC);
  EXPECT_EQ(weight, FC_WEIGHT_BOLD);
  DeleteObject(font);
}

TEST_F(TextTest, PositiveHeightIsTheCellHeight) {
  const HFONT font = make_font("Times New Roman", 30);
  // A positive height is the whole cell, so the extent's height comes back as the requested 30,
  // within one pixel.
  EXPECT_NEAR(extent(font, "Tavolin").cy, 30, 1);
  DeleteObject(font);
}

TEST_F(TextTest, TextIsDrawnInItsCellBelowY) {
  const HFONT font = make_font("Times New Roman", title_height);
  const SIZE size = extent(font, "Tavolin");
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  EXPECT_EQ(TextOutA(dc, 10, 20, "Tavolin", 7), TRUE);
  // Background white and text black, so the red channel alone separates glyph pixels from
  // background.
  const auto dark = [](COLORREF c) { return GetRValue(c) < 128; };
  // Rows 0 to 19 lie above y = 20; the cell starts at y, so none of them may be dark.
  const std::vector<COLORREF> above = read_area(windows.child(), 0, 0, 120, 20);
  EXPECT_TRUE(std::none_of(above.begin(), above.end(), dark));
  const std::vector<COLORREF> cell = read_area(windows.child(), 10, 20, size.cx, size.cy);
  EXPECT_GT(std::count_if(cell.begin(), cell.end(), dark), 20);
  // Starts two pixels right of the cell, at 12 + cx, and runs to the right edge of the
  // 120-pixel-wide child: width 120 − (12 + cx), all 90 rows.
  const std::vector<COLORREF> right = read_area(windows.child(), 10 + size.cx + 2, 0, 120 - size.cx - 12, 90);
  EXPECT_TRUE(std::none_of(right.begin(), right.end(), dark));
  SelectObject(dc, nullptr);
  DeleteObject(font);
}

TEST_F(TextTest, TextColourFillsTheGlyphs) {
  const HFONT font = make_font("sans-serif", -60, FW_BOLD);
  SelectObject(dc, font);
  // SetTextColor returns the previous colour, so the first call also checks the DC's default of
  // black.
  EXPECT_EQ(SetTextColor(dc, RGB(200, 0, 0)), RGB(0, 0, 0));  // black before
  EXPECT_EQ(SetTextColor(dc, RGB(0, 0, 255)), RGB(200, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  TextOutA(dc, 5, 5, "H", 1);
  const std::vector<COLORREF> cell = read_area(windows.child(), 5, 5, 60, 70);
  // Edges may be blended, but the inside of a 60-pixel bold H must carry the exact text colour.
  EXPECT_NE(std::find(cell.begin(), cell.end(), RGB(0, 0, 255)), cell.end());
  DeleteObject(font);
}

TEST_F(TextTest, OpaqueBackgroundFillsTheCellAndTransparentLeavesIt) {
  const HFONT font = make_font("Times New Roman", title_height);
  // Two spaces draw no glyph pixels, so whatever changes inside the cell is background alone.
  const SIZE size = extent(font, "  ");
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);  // opaque by default
  SetBkColor(dc, RGB(255, 0, 0));
  TextOutA(dc, 30, 40, "  ", 2);
  EXPECT_EQ(read_pixel(windows.child(), 31, 41), white);
  EXPECT_EQ(SetBkMode(dc, OPAQUE), TRANSPARENT);
  TextOutA(dc, 30, 40, "  ", 2);
  EXPECT_EQ(read_pixel(windows.child(), 30, 40), RGB(255, 0, 0));
  // The opaque fill covers exactly cx × cy pixels from (30, 40): the last pixel inside is (30 + cx
  // − 1, 40 + cy − 1), and one step past it on either axis stays white.
  EXPECT_EQ(read_pixel(windows.child(), 30 + size.cx - 1, 40 + size.cy - 1), RGB(255, 0, 0));
  EXPECT_EQ(read_pixel(windows.child(), 30 + size.cx, 40), white);
  EXPECT_EQ(read_pixel(windows.child(), 30, 40 + size.cy), white);
  // An unknown mode is refused with 0 rather than stored.
  EXPECT_EQ(SetBkMode(dc, 7), 0);  // no such mode
  SelectObject(dc, nullptr);
  DeleteObject(font);
}

TEST_F(TextTest, Utf8TextIsMeasuredAndDrawn) {
  const HFONT font = make_font("Times New Roman", title_height);
  const SIZE turkish = extent(font, "F1 = Yardım - F10 Çıkış");
  // The same text with its non-ASCII letters removed; were the UTF-8 letters dropped instead of
  // drawn, both extents would be equal.
  const SIZE ascii = extent(font, "F1 = Yardm - F10 ks");
  EXPECT_GT(turkish.cx, ascii.cx);
  SetBkMode(dc, TRANSPARENT);
  EXPECT_EQ(TextOutA(dc, 0, 0, "Çıkış", 8), TRUE);
  DeleteObject(font);
}

}  // namespace
