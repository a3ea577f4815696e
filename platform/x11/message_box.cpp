// MessageBoxA: a small modal dialog of the layer's own, made with its windows API and drawn
// with its GDI: the caption, an icon (error, warning, information, question), the text in
// lines and an OK button. Enter, Esc, Space, a click on OK or a close request end it. Its
// window, placing and modal loop are the layer's dialog kit's.
#include "platform/x11/api_gdi32.h"
#include "platform/x11/api_user32.h"
#include "platform/x11/dc.h"
#include "platform/x11/dialog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace tavolin::x11 {
namespace {

// Selects the icon bits of a MessageBoxA type, so that button, default-button and modality flags
// in the same type do not change the icon icon_of picks.
constexpr UINT icon_mask = 0xF0;

enum class BoxIcon { none, error, question, warning, information };

// Icon bits that match none of the four values, zero included, give no icon; the icon then takes
// no room in lay_out.
BoxIcon icon_of(UINT type) {
  switch (type & icon_mask) {
    case MB_ICONHAND: return BoxIcon::error;
    case MB_ICONQUESTION: return BoxIcon::question;
    case MB_ICONEXCLAMATION: return BoxIcon::warning;
    case MB_ICONINFORMATION: return BoxIcon::information;
    default: return BoxIcon::none;
  }
}

// Splits at each '\n' and drops one trailing '\r' from each piece, so "\n" and "\r\n" line ends
// both work. It always yields at least one line: empty text gives one empty line, and "a\r\nb\n"
// gives "a", "b" and a final "".
std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    std::string line(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (end == std::string_view::npos) return lines;
    start = end + 1;
  }
}

// Lengths of the dialog in pixels at 96 dots per inch, scaled to the screen's.
class Scale {
 public:
  // The screen's vertical resolution, never below 1, so that no scaled length comes out negative.
  Scale() : dpi_(std::max(1, GetDeviceCaps(GetDC(nullptr), LOGPIXELSY))) {}
  // Rounds to the nearest pixel: at 144 dots per inch scale(75) is lround(112.5) = 113 and
  // scale(23) is lround(34.5) = 35.
  int operator()(int pixels_at_96) const { return static_cast<int>(std::lround(pixels_at_96 * dpi_ / 96.0)); }

 private:
  int dpi_;
};

// A negative height asks for the character height in pixels rather than the cell height; width 0
// leaves the width to the font's own proportions.
HFONT make_font(int pixel_height, int weight) {
  return CreateFontA(-pixel_height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     DEFAULT_QUALITY, DEFAULT_PITCH, "MS Sans Serif");
}

// Client coordinates of the parts; text is the top-left corner of the first line.
struct Layout {
  RECT icon{};
  POINT text{};
  int line_height = 0;
  RECT button{};
  SIZE client{};
};

// One box's state. The fonts are made before the window exists; layout stays zero until
// MessageBoxA fills it from lay_out, and painting reads it.
struct BoxState {
  BoxState(std::string_view text, UINT type, const Scale& scale)
      : lines(split_lines(text)),
        icon(icon_of(type)),
        font(make_font(scale(12), FW_NORMAL)),
        icon_font(make_font(scale(24), FW_BOLD)) {}
  std::vector<std::string> lines;
  BoxIcon icon;
  dialog::OwnedGdiObject font;
  dialog::OwnedGdiObject icon_font;
  Layout layout;
  // The press began on OK; a release ends the box only while this holds.
  bool button_down = false;
  // Read by the modal loop's predicate in MessageBoxA; set once, never cleared.
  bool done = false;

  LRESULT handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};

// Every line, empty ones too, takes the height the body font gives an empty string. Example at 96
// dots per inch with an icon, three lines of 16 pixels and a widest line of 200: text at (56, 12),
// width max(268, 99, 160) = 268, button top 12 + 48 + 14 = 74, button left (268 - 75) / 2 = 96,
// client 268 by 109.
Layout lay_out(HDC dc, const BoxState& box, const Scale& scale) {
  SelectObject(dc, box.font.get());
  int text_width = 0;
  int line_height = dialog::text_extent(dc, "").cy;
  for (const std::string& line : box.lines) text_width = std::max<int>(text_width, dialog::text_extent(dc, line).cx);
  const int text_height = line_height * static_cast<int>(box.lines.size());
  const int margin = scale(12);
  const int icon_size = box.icon == BoxIcon::none ? 0 : scale(32);
  const int gap = box.icon == BoxIcon::none ? 0 : scale(12);
  const int content_height = std::max(icon_size, text_height);
  const SIZE button{scale(75), scale(23)};

  Layout layout;
  layout.line_height = line_height;
  layout.icon = RECT{margin, margin, margin + icon_size, margin + icon_size};
  // Text shorter than the icon is centred against it vertically; taller text starts at the top
  // margin.
  layout.text = POINT{margin + icon_size + gap, margin + (content_height - text_height) / 2};
  const int width = std::max({layout.text.x + text_width + margin, button.cx + 2 * margin, scale(160)});
  const int button_top = margin + content_height + scale(14);
  layout.button = RECT{(width - button.cx) / 2, button_top, (width - button.cx) / 2 + button.cx, button_top + button.cy};
  layout.client = SIZE{width, button_top + button.cy + margin};
  return layout;
}

// A part of the icon given in 32ths of its side.
RECT part(const RECT& icon, int left, int top, int right, int bottom) {
  // Integer division truncates: with a side of 48, 15 thirty-seconds fall at 720 / 32 = 22 pixels.
  const auto at = [&](int along, int from, int side) { return from + along * side / 32; };
  const int side = icon.right - icon.left;
  return RECT{at(left, icon.left, side), at(top, icon.top, side), at(right, icon.left, side), at(bottom, icon.top, side)};
}

// Same thirty-seconds as part, for polygon corners.
POINT point_in(const RECT& icon, int x, int y) {
  const int side = icon.right - icon.left;
  return POINT{icon.left + x * side / 32, icon.top + y * side / 32};
}

// The ellipse and polygon fills need the layer's own device context; without one, no icon is
// drawn. The error cross is two thin quadrilaterals; the question mark leaves the icon font
// selected.
void draw_icon(HDC dc, const BoxState& box) {
  DeviceContext* context = find_dc(dc);
  const RECT& icon = box.layout.icon;
  if (context == nullptr || box.icon == BoxIcon::none) return;
  constexpr COLORREF white = RGB(255, 255, 255);
  switch (box.icon) {
    case BoxIcon::error: {
      fill_ellipse(*context, icon, RGB(200, 30, 30));
      const std::array<POINT, 4> falling = {point_in(icon, 9, 11), point_in(icon, 11, 9), point_in(icon, 23, 21),
                                            point_in(icon, 21, 23)};
      const std::array<POINT, 4> rising = {point_in(icon, 21, 9), point_in(icon, 23, 11), point_in(icon, 11, 23),
                                           point_in(icon, 9, 21)};
      fill_polygon(*context, falling, white);
      fill_polygon(*context, rising, white);
      break;
    }
    case BoxIcon::warning: {
      const std::array<POINT, 3> triangle = {point_in(icon, 16, 1), point_in(icon, 31, 30), point_in(icon, 1, 30)};
      fill_polygon(*context, triangle, RGB(250, 200, 20));
      dialog::fill(dc, part(icon, 15, 10, 18, 22), RGB(0, 0, 0));
      dialog::fill(dc, part(icon, 15, 24, 18, 27), RGB(0, 0, 0));
      break;
    }
    case BoxIcon::information:
      fill_ellipse(*context, icon, RGB(30, 90, 200));
      dialog::fill(dc, part(icon, 14, 7, 18, 11), white);
      dialog::fill(dc, part(icon, 14, 13, 18, 25), white);
      break;
    case BoxIcon::question:
      fill_ellipse(*context, icon, RGB(30, 90, 200));
      SelectObject(dc, box.icon_font.get());
      dialog::centred_text(dc, icon, "?", white);
      break;
    case BoxIcon::none:
      break;
  }
}

void paint(HWND hwnd, const BoxState& box) {
  PAINTSTRUCT paint_info{};
  const HDC dc = BeginPaint(hwnd, &paint_info);
  if (dc == nullptr) return;
  const Layout& layout = box.layout;
  // This fill covers the whole client area, which is why the background erase is skipped.
  dialog::fill(dc, RECT{0, 0, layout.client.cx, layout.client.cy}, GetSysColor(COLOR_BTNFACE));
  draw_icon(dc, box);

  // Reselected because the question icon left the icon font in the context.
  SelectObject(dc, box.font.get());
  int y = layout.text.y;
  for (const std::string& line : box.lines) {
    dialog::text_at(dc, layout.text.x, y, line, GetSysColor(COLOR_WINDOWTEXT));
    y += layout.line_height;
  }

  // the default button: a dark outer frame, a lighter inner one, pushed in while held
  const RECT& button = layout.button;
  dialog::fill(dc, button, box.button_down ? RGB(200, 200, 200) : RGB(225, 225, 225));
  dialog::frame(dc, button, RGB(0, 0, 0));
  dialog::frame(dc, RECT{button.left + 1, button.top + 1, button.right - 1, button.bottom - 1}, RGB(128, 128, 128));
  dialog::centred_text(dc, button, "OK", GetSysColor(COLOR_WINDOWTEXT));
  EndPaint(hwnd, &paint_info);
}

// The position packs x in its low word and y in its high word; the casts through SHORT keep
// positions left of or above the client area negative. The right and bottom edges fall outside.
bool on_button(const BoxState& box, LPARAM position) {
  const int x = static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(position)));
  const int y = static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(position)));
  const RECT& b = box.layout.button;
  return x >= b.left && x < b.right && y >= b.top && y < b.bottom;
}

// A click ends the box only when both press and release fall on OK, so pressing and sliding off
// does nothing. WM_CLOSE and WM_DESTROY only mark done and never reach DefWindowProcA, so the
// window is not destroyed here.
LRESULT BoxState::handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      paint(hwnd, *this);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the paint covers the whole client area
    case WM_KEYDOWN:
      if (wParam == VK_RETURN || wParam == VK_ESCAPE || wParam == VK_SPACE) done = true;
      return 0;
    case WM_LBUTTONDOWN:
      button_down = on_button(*this, lParam);
      if (button_down) InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_LBUTTONUP:
      if (button_down && on_button(*this, lParam)) done = true;
      if (button_down) InvalidateRect(hwnd, nullptr, FALSE);
      button_down = false;
      return 0;
    case WM_CLOSE:
    case WM_DESTROY:
      done = true;
      return 0;
    default:
      return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

// A class brush given as a system colour index plus 1 names that system colour.
const dialog::DialogClass box_class{"TavolinMessageBox", dialog::procedure_of<BoxState>,
                                    reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1))};

}  // namespace
}  // namespace tavolin::x11

using namespace tavolin::x11;

// Only the icon bits and MB_SYSTEMMODAL of type are read; the result is 0 when the window cannot
// be made, else IDOK. A null text shows one empty line.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  const Scale scale;
  BoxState box(text != nullptr ? text : "", type, scale);
  // Topmost when system-modal or when the owner is topmost, so that the box cannot sit behind its
  // owner.
  const bool topmost = (type & MB_SYSTEMMODAL) != 0 ||
                       (owner != nullptr && (static_cast<DWORD>(GetWindowLongA(owner, GWL_EXSTYLE)) & WS_EX_TOPMOST) != 0);
  const dialog::ModalWindow window(box_class, caption != nullptr ? caption : "Error", owner,
                                   topmost ? dialog::Stacking::topmost : dialog::Stacking::normal, &box);
  if (window.hwnd() == nullptr) return 0;
  // Measuring needs a device context, so layout waits for the window; it must come before place,
  // which sizes the client to it, and before run, whose painting reads it.
  box.layout = lay_out(GetDC(window.hwnd()), box, scale);
  window.place(box.layout.client);
  window.run([&box] { return box.done; });
  return IDOK;
}
