// 2D drawing on a device context: solid brushes, FillRect and FrameRect, selecting and
// deleting GDI objects, and SetDIBitsToDevice for 24- and 32-bit DIBs (bottom-up and
// top-down), put to the window as an XImage in the window's visual format.
#include "platform/x11/api_gdi32.h"
#include "platform/x11/api_user32.h"
#include "platform/x11/dc.h"
#include "platform/x11/display.h"
#include "platform/x11/gdi_objects.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

namespace tavolin::x11 {
namespace {

// Windows lets a brush handle be a system colour index plus one.
constexpr std::uintptr_t highest_system_colour_brush = 31;

std::optional<COLORREF> brush_colour(HBRUSH brush) {
  const auto value = reinterpret_cast<std::uintptr_t>(brush);
  if (value >= 1 && value <= highest_system_colour_brush) return GetSysColor(static_cast<int>(value - 1));
  if (const GdiBrush* found = find_gdi<GdiBrush>(brush)) return found->color;
  return std::nullopt;
}

// Sums and differences of the callers' 32-bit coordinates are taken in 64 bits, where none
// overflows, and what is drawn is clipped to the coordinates X carries (16-bit positions and
// widths), so nothing far away wraps round onto the window.
using Wide = std::int64_t;
constexpr Wide lowest_x_coordinate = std::numeric_limits<std::int16_t>::min();
constexpr Wide x_coordinate_end = std::numeric_limits<std::int16_t>::max();

// Fills [left, right) x [top, bottom) as far as it lies within X's coordinates.
void fill(DeviceContext& dc, Wide left, Wide top, Wide right, Wide bottom, unsigned long pixel) {
  left = std::max(left, lowest_x_coordinate);
  top = std::max(top, lowest_x_coordinate);
  right = std::min(right, x_coordinate_end);
  bottom = std::min(bottom, x_coordinate_end);
  if (left >= right || top >= bottom) return;
  XSetForeground(display(), dc_gc(dc), pixel);
  XFillRectangle(display(), dc.window, dc_gc(dc), static_cast<int>(left), static_cast<int>(top),
                 static_cast<unsigned>(right - left), static_cast<unsigned>(bottom - top));
}

struct XImageDeleter {
  void operator()(XImage* image) const {
    image->data = nullptr;  // the pixels belong to the caller's buffer
    XDestroyImage(image);
  }
};

// What of a DIB to draw where: rows are counted from the DIB's origin (the bottom row for a
// bottom-up DIB, the top row for a top-down one), as Windows counts them.
struct DibPlacement {
  int first_column, columns;  // source columns drawn
  int first_row, rows;        // source rows drawn, from the origin
  int dest_x, dest_y;         // where the top left drawn pixel lands
};

// Source column c lands at x = c + (xDest - xSrc); source row r at y = r + (yDest - ySrc) in
// a top-down DIB and at y = (yDest + h - 1 + ySrc) - r in a bottom-up one.
std::optional<DibPlacement> place_dib(int width, int height, bool bottom_up, int xDest, int yDest, int w, int h,
                                      int xSrc, int ySrc, int startScan, int scanLines) {
  const Wide column_shift = Wide{xDest} - xSrc;
  const Wide c0 = std::max<Wide>({xSrc, 0, lowest_x_coordinate - column_shift});
  const Wide c1 = std::min<Wide>({Wide{xSrc} + w, width, x_coordinate_end - column_shift});
  Wide r0 = std::max<Wide>({ySrc, startScan, 0});
  Wide r1 = std::min<Wide>({Wide{ySrc} + h, Wide{startScan} + scanLines, height});
  const Wide row_shift = Wide{yDest} - ySrc;
  const Wide flip = Wide{yDest} + h - 1 + ySrc;
  if (bottom_up) {
    r0 = std::max(r0, flip - x_coordinate_end + 1);
    r1 = std::min(r1, flip - lowest_x_coordinate + 1);
  } else {
    r0 = std::max(r0, lowest_x_coordinate - row_shift);
    r1 = std::min(r1, x_coordinate_end - row_shift);
  }
  if (c0 >= c1 || r0 >= r1) return std::nullopt;
  const Wide dest_y = bottom_up ? flip - (r1 - 1) : r0 + row_shift;
  return DibPlacement{static_cast<int>(c0), static_cast<int>(c1 - c0), static_cast<int>(r0), static_cast<int>(r1 - r0),
                      static_cast<int>(c0 + column_shift), static_cast<int>(dest_y)};
}

class PixelMaker {
 public:
  explicit PixelMaker(const DeviceContext& dc) {
    for (int v = 0; v < 256; ++v) {
      const auto b = static_cast<BYTE>(v);
      red_[v] = pixel_of(dc, RGB(b, 0, 0));
      green_[v] = pixel_of(dc, RGB(0, b, 0));
      blue_[v] = pixel_of(dc, RGB(0, 0, b));
    }
  }
  unsigned long operator()(const BYTE* bgr) const { return blue_[bgr[0]] | green_[bgr[1]] | red_[bgr[2]]; }

 private:
  std::array<unsigned long, 256> red_{}, green_{}, blue_{};
};

void fill_image(XImage& image, const DibPlacement& at, bool bottom_up, const BYTE* bits, std::size_t stride,
                int startScan, int bytes_per_pixel, const PixelMaker& make_pixel) {
  const bool native_32 = image.bits_per_pixel == 32 &&
                         image.byte_order == (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? LSBFirst : MSBFirst);
  for (int i = 0; i < at.rows; ++i) {
    const int row = bottom_up ? at.first_row + at.rows - 1 - i : at.first_row + i;
    const BYTE* source = bits + static_cast<std::size_t>(row - startScan) * stride +
                         static_cast<std::size_t>(at.first_column) * bytes_per_pixel;
    char* target = image.data + static_cast<std::size_t>(i) * image.bytes_per_line;
    for (int x = 0; x < at.columns; ++x, source += bytes_per_pixel) {
      const unsigned long pixel = make_pixel(source);
      if (native_32) {
        const auto value = static_cast<std::uint32_t>(pixel);
        std::memcpy(target + static_cast<std::size_t>(x) * 4, &value, 4);
      } else {
        XPutPixel(&image, x, i, pixel);
      }
    }
  }
}

}  // namespace

void fill_ellipse(DeviceContext& dc, const RECT& box, COLORREF color) {
  XSetForeground(display(), dc_gc(dc), pixel_of(dc, color));
  XFillArc(display(), dc.window, dc_gc(dc), box.left, box.top, static_cast<unsigned>(box.right - box.left),
           static_cast<unsigned>(box.bottom - box.top), 0, 360 * 64);
  XFlush(display());
}

void fill_polygon(DeviceContext& dc, std::span<const POINT> corners, COLORREF color) {
  std::vector<XPoint> points;
  for (const POINT& p : corners) points.push_back(XPoint{static_cast<short>(p.x), static_cast<short>(p.y)});
  XSetForeground(display(), dc_gc(dc), pixel_of(dc, color));
  XFillPolygon(display(), dc.window, dc_gc(dc), points.data(), static_cast<int>(points.size()), Nonconvex,
               CoordModeOrigin);
  XFlush(display());
}

HGDIOBJ stock_brush() {
  static const HGDIOBJ brush = add_stock_object(GdiBrush{RGB(255, 255, 255)});
  return brush;
}

}  // namespace tavolin::x11

using namespace tavolin::x11;

HBRUSH CreateSolidBrush(COLORREF color) { return add_gdi_object(GdiBrush{color & 0x00FFFFFF}); }

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  DeviceContext* dc = find_dc(hdc);
  if (dc == nullptr) return nullptr;
  const auto select = [object](HGDIOBJ& slot, HGDIOBJ fallback) {
    const HGDIOBJ previous = find_gdi_object(slot) != nullptr ? slot : fallback;
    slot = object;
    return previous;
  };
  if (find_gdi<GdiBrush>(object) != nullptr) return select(dc->brush, stock_brush());
  if (find_gdi<GdiFont>(object) != nullptr) return select(dc->font, stock_font());
  return nullptr;  // palettes go through SelectPalette
}

BOOL DeleteObject(HGDIOBJ object) { return delete_gdi_object(object) ? TRUE : FALSE; }

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  DeviceContext* dc = find_dc(hdc);
  const std::optional<COLORREF> colour = brush_colour(brush);
  if (dc == nullptr || rect == nullptr || !colour) return 0;
  fill(*dc, rect->left, rect->top, rect->right, rect->bottom, pixel_of(*dc, *colour));
  XFlush(display());
  return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  DeviceContext* dc = find_dc(hdc);
  const std::optional<COLORREF> colour = brush_colour(brush);
  if (dc == nullptr || rect == nullptr || !colour) return 0;
  const Wide left = rect->left;
  const Wide top = rect->top;
  const Wide right = rect->right;
  const Wide bottom = rect->bottom;
  if (left >= right || top >= bottom) return 1;
  const unsigned long pixel = pixel_of(*dc, *colour);
  fill(*dc, left, top, right, top + 1, pixel);
  fill(*dc, left, bottom - 1, right, bottom, pixel);
  fill(*dc, left, top, left + 1, bottom, pixel);
  fill(*dc, right - 1, top, right, bottom, pixel);
  XFlush(display());
  return 1;
}

int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan,
                      UINT scanLines, const void* bits, const BITMAPINFO* info, UINT /*colorUse*/) {
  DeviceContext* dc = find_dc(hdc);
  if (dc == nullptr || bits == nullptr || info == nullptr) return 0;
  const BITMAPINFOHEADER& header = info->bmiHeader;
  const int bits_per_pixel = header.biBitCount;
  if ((bits_per_pixel != 24 && bits_per_pixel != 32) || header.biCompression != BI_RGB || header.biWidth <= 0 ||
      header.biHeight == 0 || header.biHeight == INT32_MIN) {
    return 0;
  }
  const bool bottom_up = header.biHeight > 0;
  const int dib_height = bottom_up ? header.biHeight : -header.biHeight;
  const int first = static_cast<int>(std::min<UINT>(startScan, INT32_MAX));
  const int lines = static_cast<int>(std::min<UINT>(scanLines, static_cast<UINT>(dib_height)));
  const int lines_set = first < dib_height ? std::min(lines, dib_height - first) : 0;
  const auto placement = place_dib(header.biWidth, dib_height, bottom_up, xDest, yDest,
                                   static_cast<int>(std::min<DWORD>(width, INT32_MAX)),
                                   static_cast<int>(std::min<DWORD>(height, INT32_MAX)), xSrc, ySrc, first, lines);
  if (!placement) return lines_set;

  const std::unique_ptr<XImage, XImageDeleter> image(
      XCreateImage(display(), dc->visual, static_cast<unsigned>(dc->depth), ZPixmap, 0, nullptr,
                   static_cast<unsigned>(placement->columns), static_cast<unsigned>(placement->rows), 32, 0));
  if (!image) return 0;
  std::vector<char> pixels(static_cast<std::size_t>(image->bytes_per_line) * placement->rows);
  image->data = pixels.data();
  const std::size_t stride = ((static_cast<std::size_t>(header.biWidth) * bits_per_pixel + 31) / 32) * 4;
  fill_image(*image, *placement, bottom_up, static_cast<const BYTE*>(bits), stride, first, bits_per_pixel / 8,
             PixelMaker(*dc));
  XPutImage(display(), dc->window, dc_gc(*dc), image.get(), 0, 0, placement->dest_x, placement->dest_y,
            static_cast<unsigned>(placement->columns), static_cast<unsigned>(placement->rows));
  XFlush(display());
  return lines_set;
}
