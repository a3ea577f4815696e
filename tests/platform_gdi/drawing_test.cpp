// 2D drawing on a window's device context, read back from the server: fills and frames,
// brushes and their selection and deletion, DIBs in both orientations and both depths, and
// palettes on a true-colour display.
// gtest first: Xlib's macros (None, Bool) would clash with its names
#include <gtest/gtest.h>

#include "test_windows.h"

#include <array>
#include <limits>
#include <vector>

namespace {

using gdi_test::read_pixel;
using gdi_test::WindowPair;

constexpr COLORREF white = RGB(255, 255, 255);

class DrawingTest : public testing::Test {
 protected:
  WindowPair windows;
  HDC dc = GetDC(windows.child());  // 120x90, white
};

TEST_F(DrawingTest, FillRectPaintsExactlyTheRectangle) {
  const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  const RECT area{10, 10, 30, 20};
  EXPECT_NE(FillRect(dc, &area, red), 0);
  EXPECT_EQ(read_pixel(windows.child(), 10, 10), RGB(255, 0, 0));
  EXPECT_EQ(read_pixel(windows.child(), 29, 19), RGB(255, 0, 0));
  EXPECT_EQ(read_pixel(windows.child(), 30, 19), white);  // right and bottom edges are outside
  EXPECT_EQ(read_pixel(windows.child(), 29, 20), white);
  EXPECT_EQ(read_pixel(windows.child(), 9, 10), white);
  DeleteObject(red);
}

TEST_F(DrawingTest, FrameRectDrawsAOnePixelBorder) {
  const HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  const RECT area{40, 10, 60, 30};
  EXPECT_NE(FrameRect(dc, &area, blue), 0);
  for (const auto& [x, y] : std::array<std::pair<int, int>, 6>{{{40, 10}, {59, 10}, {40, 29}, {59, 29}, {50, 10}, {40, 20}}}) {
    EXPECT_EQ(read_pixel(windows.child(), x, y), RGB(0, 0, 255)) << x << "," << y;
  }
  EXPECT_EQ(read_pixel(windows.child(), 41, 11), white);  // inside stays
  EXPECT_EQ(read_pixel(windows.child(), 58, 28), white);
  EXPECT_EQ(read_pixel(windows.child(), 60, 30), white);  // outside stays
  DeleteObject(blue);
}

TEST_F(DrawingTest, SystemColourBrushFillsWithThatColour) {
  const RECT area{0, 60, 10, 70};
  const auto brush = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOWTEXT + 1));
  EXPECT_NE(FillRect(dc, &area, brush), 0);
  EXPECT_EQ(read_pixel(windows.child(), 5, 65), GetSysColor(COLOR_WINDOWTEXT));
}

TEST_F(DrawingTest, BrushesAreSelectedAndDeletedByHandle) {
  const HBRUSH first = CreateSolidBrush(RGB(1, 2, 3));
  const HBRUSH second = CreateSolidBrush(RGB(4, 5, 6));
  const HGDIOBJ stock = SelectObject(dc, first);
  ASSERT_NE(stock, nullptr);  // a fresh context has a stock brush selected
  EXPECT_NE(stock, first);
  EXPECT_EQ(SelectObject(dc, second), first);
  EXPECT_EQ(SelectObject(dc, stock), second);
  EXPECT_EQ(DeleteObject(first), TRUE);
  EXPECT_EQ(DeleteObject(first), FALSE);  // gone
  const RECT area{0, 0, 5, 5};
  EXPECT_EQ(FillRect(dc, &area, first), 0);
  EXPECT_EQ(SelectObject(dc, first), nullptr);
  // a brush deleted while selected reads back as the stock brush, not as a dangling handle
  SelectObject(dc, second);
  EXPECT_EQ(DeleteObject(second), TRUE);
  EXPECT_EQ(SelectObject(dc, stock), stock);
  EXPECT_EQ(DeleteObject(stock), TRUE);  // stock objects stay
  EXPECT_EQ(SelectObject(dc, stock), stock);
  EXPECT_EQ(DeleteObject(nullptr), FALSE);
  EXPECT_EQ(SelectObject(nullptr, stock), nullptr);
}

// A 3x2 picture: top row red, green, blue; bottom row three greys.
constexpr std::array<std::array<COLORREF, 3>, 2> picture = {{
    {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)},
    {RGB(10, 20, 30), RGB(40, 50, 60), RGB(70, 80, 90)},
}};

struct DibCase {
  const char* name;
  WORD bits;
  bool top_down;
};

class DibTest : public DrawingTest, public testing::WithParamInterface<DibCase> {};

TEST_P(DibTest, ShowsThePictureUpright) {
  const DibCase& c = GetParam();
  const int bytes_per_pixel = c.bits / 8;
  const int stride = (3 * bytes_per_pixel + 3) / 4 * 4;
  std::vector<BYTE> bits(static_cast<std::size_t>(stride) * 2, 0xEE);
  for (int row = 0; row < 2; ++row) {
    const int stored = c.top_down ? row : 1 - row;  // bottom-up DIBs store the bottom row first
    for (int x = 0; x < 3; ++x) {
      BYTE* p = &bits[static_cast<std::size_t>(stored * stride + x * bytes_per_pixel)];
      p[0] = GetBValue(picture[row][x]);
      p[1] = GetGValue(picture[row][x]);
      p[2] = GetRValue(picture[row][x]);
    }
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 3;
  info.bmiHeader.biHeight = c.top_down ? -2 : 2;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = c.bits;
  info.bmiHeader.biCompression = BI_RGB;
  EXPECT_EQ(SetDIBitsToDevice(dc, 5, 7, 3, 2, 0, 0, 0, 2, bits.data(), &info, DIB_RGB_COLORS), 2);
  for (int row = 0; row < 2; ++row) {
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(read_pixel(windows.child(), 5 + x, 7 + row), picture[row][x]) << x << "," << row;
    }
  }
  EXPECT_EQ(read_pixel(windows.child(), 8, 7), white);
  EXPECT_EQ(read_pixel(windows.child(), 5, 9), white);
}

INSTANTIATE_TEST_SUITE_P(Dibs, DibTest,
                         testing::Values(DibCase{"bottom_up_24", 24, false}, DibCase{"top_down_24", 24, true},
                                         DibCase{"bottom_up_32", 32, false}, DibCase{"top_down_32", 32, true}),
                         [](const testing::TestParamInfo<DibCase>& info) { return info.param.name; });

// The pixel in column x and row y from the top of the 4x4 picture below.
constexpr COLORREF partial_colour(int x, int y_from_top) {
  return RGB(static_cast<BYTE>(60 * x), static_cast<BYTE>(60 * y_from_top), 100);
}

// A 4x4 bottom-up 24-bit DIB whose pixel in column x and row y from the top is RGB(60x, 60y, 100).
class PartialDibTest : public DrawingTest {
 protected:
  static COLORREF colour(int x, int y_from_top) { return partial_colour(x, y_from_top); }
  std::vector<BYTE> bits = [] {
    std::vector<BYTE> b(4 * 12);
    for (int stored = 0; stored < 4; ++stored) {
      for (int x = 0; x < 4; ++x) {
        const COLORREF c = colour(x, 3 - stored);
        b[static_cast<std::size_t>(stored * 12 + x * 3)] = GetBValue(c);
        b[static_cast<std::size_t>(stored * 12 + x * 3 + 1)] = GetGValue(c);
        b[static_cast<std::size_t>(stored * 12 + x * 3 + 2)] = GetRValue(c);
      }
    }
    return b;
  }();
  BITMAPINFO info = [] {
    BITMAPINFO i{};
    i.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    i.bmiHeader.biWidth = 4;
    i.bmiHeader.biHeight = 4;
    i.bmiHeader.biPlanes = 1;
    i.bmiHeader.biBitCount = 24;
    return i;
  }();
};

TEST_F(PartialDibTest, SourceRectangleCountsFromTheLowerLeftCorner) {
  // the 2x2 square whose lower left corner is column 1, row 1 from the bottom
  SetDIBitsToDevice(dc, 50, 50, 2, 2, 1, 1, 0, 4, bits.data(), &info, DIB_RGB_COLORS);
  for (int j = 0; j < 2; ++j) {
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(read_pixel(windows.child(), 50 + i, 50 + j), colour(1 + i, 1 + j)) << i << "," << j;
    }
  }
  EXPECT_EQ(read_pixel(windows.child(), 52, 50), white);
  EXPECT_EQ(read_pixel(windows.child(), 50, 52), white);
}

TEST_F(PartialDibTest, BandOfScanLinesDrawsOnlyThoseRows) {
  // only the two bottom rows are handed over
  EXPECT_EQ(SetDIBitsToDevice(dc, 70, 50, 4, 4, 0, 0, 0, 2, bits.data(), &info, DIB_RGB_COLORS), 2);
  EXPECT_EQ(read_pixel(windows.child(), 70, 50), white);
  EXPECT_EQ(read_pixel(windows.child(), 73, 51), white);
  EXPECT_EQ(read_pixel(windows.child(), 70, 52), colour(0, 2));
  EXPECT_EQ(read_pixel(windows.child(), 73, 53), colour(3, 3));
}

TEST_F(PartialDibTest, UnsupportedDibsDrawNothing) {
  info.bmiHeader.biBitCount = 8;
  EXPECT_EQ(SetDIBitsToDevice(dc, 90, 50, 4, 4, 0, 0, 0, 4, bits.data(), &info, DIB_RGB_COLORS), 0);
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biWidth = 0;
  EXPECT_EQ(SetDIBitsToDevice(dc, 90, 50, 4, 4, 0, 0, 0, 4, bits.data(), &info, DIB_RGB_COLORS), 0);
  EXPECT_EQ(read_pixel(windows.child(), 90, 50), white);
}

struct Probe {
  int x, y;
  COLORREF colour;
};

void expect_pixels(HWND hwnd, const std::vector<Probe>& probes) {
  for (const Probe& probe : probes) EXPECT_EQ(read_pixel(hwnd, probe.x, probe.y), probe.colour) << probe.x << "," << probe.y;
}

// Arguments at the ends of their types: a sum or difference past the 32-bit range, or a place
// beyond the 16-bit coordinates of X, neither loses the part that is in view nor wraps
// round into it.
struct ExtremeDib {
  const char* name;
  bool top_down;  // the same bits read top-down: row t from the top shows the picture's row 3 - t
  int x_dest, y_dest;
  DWORD width, height;
  int x_src, y_src;
  UINT start_scan, scan_lines;
  int lines_set;
  std::vector<Probe> probes;
};

void PrintTo(const ExtremeDib& c, std::ostream* out) { *out << c.name; }

class ExtremeDibTest : public PartialDibTest, public testing::WithParamInterface<ExtremeDib> {};

TEST_P(ExtremeDibTest, DrawsWhatIsInViewAndNothingElse) {
  const ExtremeDib& c = GetParam();
  if (c.top_down) info.bmiHeader.biHeight = -4;
  EXPECT_EQ(SetDIBitsToDevice(dc, c.x_dest, c.y_dest, c.width, c.height, c.x_src, c.y_src, c.start_scan, c.scan_lines,
                              bits.data(), &info, DIB_RGB_COLORS),
            c.lines_set);
  expect_pixels(windows.child(), c.probes);
}

constexpr int int_min = std::numeric_limits<int>::min();

INSTANTIATE_TEST_SUITE_P(
    Ends, ExtremeDibTest,
    testing::Values(
        // columns 1 to 3 of all four rows; xSrc + width passes INT32_MAX
        ExtremeDib{"width_past_int_max", false, 20, 20, 0xFFFFFFFFu, 4, 1, 0, 0, 4, 4,
                   {{20, 20, partial_colour(1, 0)}, {22, 23, partial_colour(3, 3)}, {23, 20, white}, {19, 20, white}}},
        // rows 1 to 3 from the top-down origin; ySrc + height passes INT32_MAX
        ExtremeDib{"height_past_int_max_top_down", true, 40, 20, 4, 0xFFFFFFFFu, 0, 1, 0, 4, 4,
                   {{40, 20, partial_colour(0, 2)}, {43, 22, partial_colour(3, 0)}, {40, 23, white}}},
        // a bottom-up DIB stands on the bottom of its destination, here some 2^31 rows down
        ExtremeDib{"bottom_far_below", false, 60, 5, 4, 0xFFFFFFFFu, 0, 0, 0, 4, 4,
                   {{60, 0, white}, {63, 3, white}, {60, 5, white}, {63, 8, white}}},
        // the picture's left column lands some 2^31 pixels to the right
        ExtremeDib{"source_far_left", false, 20, 40, 0x7FFFFFFFu, 4, int_min + 10, 0, 0, 4, 4,
                   {{10, 40, white}, {13, 43, white}, {20, 40, white}}},
        // scan lines handed from beyond the DIB's rows set none
        ExtremeDib{"start_scan_past_int_max", false, 80, 40, 4, 4, 0, 0, 0xFFFFFFFFu, 4, 0,
                   {{80, 40, white}, {83, 43, white}}},
        ExtremeDib{"start_scan_near_int_max", false, 80, 40, 4, 4, 0, 0, 0x7FFFFFFEu, 4, 0,
                   {{80, 40, white}, {83, 43, white}}},
        // 65536 pixels to the right is not 0 pixels to the right
        ExtremeDib{"beyond_x_coordinates", false, 65536 + 90, 60, 4, 4, 0, 0, 0, 4, 4,
                   {{90, 60, white}, {93, 63, white}}}),
    [](const testing::TestParamInfo<ExtremeDib>& info) { return info.param.name; });

struct ExtremeRect {
  const char* name;
  bool frame;
  RECT rect;
  std::vector<Probe> probes;
};

void PrintTo(const ExtremeRect& c, std::ostream* out) { *out << c.name; }

class ExtremeRectTest : public DrawingTest, public testing::WithParamInterface<ExtremeRect> {};

TEST_P(ExtremeRectTest, DrawsWhatIsInViewAndNothingElse) {
  const ExtremeRect& c = GetParam();
  const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  EXPECT_NE(c.frame ? FrameRect(dc, &c.rect, red) : FillRect(dc, &c.rect, red), 0);
  expect_pixels(windows.child(), c.probes);
  DeleteObject(red);
}

constexpr int int_max = std::numeric_limits<int>::max();
constexpr COLORREF red = RGB(255, 0, 0);

INSTANTIATE_TEST_SUITE_P(
    Ends, ExtremeRectTest,
    testing::Values(
        ExtremeRect{"fill_whole_int_range", false, RECT{int_min, 10, int_max, 12},
                    {{0, 10, red}, {119, 11, red}, {0, 12, white}, {0, 9, white}}},
        ExtremeRect{"fill_beyond_x_coordinates", false, RECT{65536 + 10, 0, 65536 + 20, 90},
                    {{10, 0, white}, {19, 89, white}}},
        ExtremeRect{"frame_to_int_max", true, RECT{-5, 40, int_max, 50},
                    {{0, 40, red}, {119, 49, red}, {0, 45, white}, {119, 45, white}}}),
    [](const testing::TestParamInfo<ExtremeRect>& info) { return info.param.name; });

// The grey ramp a palette set-up would make for an 8-bit palette format.
struct GreyPalette {
  WORD version = 0x300;
  WORD entries = 256;
  std::array<PALETTEENTRY, 256> ramp = [] {
    std::array<PALETTEENTRY, 256> r{};
    for (int i = 0; i < 256; ++i) r[static_cast<std::size_t>(i)] = {static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    return r;
  }();
};

TEST_F(DrawingTest, PalettesSucceedHarmlesslyOnTrueColour) {
  const GreyPalette grey;
  const HPALETTE palette = CreatePalette(reinterpret_cast<const LOGPALETTE*>(&grey));
  ASSERT_NE(palette, nullptr);
  const HPALETTE previous = SelectPalette(dc, palette, FALSE);
  EXPECT_NE(previous, nullptr);
  EXPECT_NE(RealizePalette(dc), GDI_ERROR);
  EXPECT_EQ(SelectPalette(dc, previous, FALSE), palette);
  EXPECT_EQ(SelectObject(dc, palette), nullptr);  // palettes are selected with SelectPalette only
  EXPECT_EQ(DeleteObject(palette), TRUE);
  EXPECT_EQ(SelectPalette(dc, palette, FALSE), nullptr);

  const LOGPALETTE empty{0x300, 0, {}};
  EXPECT_EQ(CreatePalette(&empty), nullptr);
  EXPECT_EQ(RealizePalette(nullptr), GDI_ERROR);
}

}  // namespace
