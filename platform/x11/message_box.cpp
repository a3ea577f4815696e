// MessageBoxA: a small modal dialog of the layer's own, made with its windows API and drawn
// with its GDI: the caption, an icon (error, warning, information, question), the text in
// lines and an OK button. Enter, Esc, Space, a click on OK or a close request end it; its loop
// dispatches every window's messages meanwhile, and the owner is disabled while it shows.
#include "platform/x11/api_gdi32.h"
#include "platform/x11/api_user32.h"
#include "platform/x11/dc.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace tavolin::x11 {
namespace {

constexpr char box_class_name[] = "TavolinMessageBox";
constexpr UINT icon_mask = 0xF0;

enum class BoxIcon { none, error, question, warning, information };

BoxIcon icon_of(UINT type) {
  switch (type & icon_mask) {
    case MB_ICONHAND: return BoxIcon::error;
    case MB_ICONQUESTION: return BoxIcon::question;
    case MB_ICONEXCLAMATION: return BoxIcon::warning;
    case MB_ICONINFORMATION: return BoxIcon::information;
    default: return BoxIcon::none;
  }
}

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

class GdiHandle {
 public:
  explicit GdiHandle(HGDIOBJ handle) : handle_(handle) {}
  ~GdiHandle() {
    if (handle_ != nullptr) DeleteObject(handle_);
  }
  GdiHandle(const GdiHandle&) = delete;
  GdiHandle& operator=(const GdiHandle&) = delete;
  HGDIOBJ get() const { return handle_; }

 private:
  HGDIOBJ handle_;
};

// Lengths of the dialog in pixels at 96 dots per inch, scaled to the screen's.
class Scale {
 public:
  Scale() : dpi_(std::max(1, GetDeviceCaps(GetDC(nullptr), LOGPIXELSY))) {}
  int operator()(int pixels_at_96) const { return static_cast<int>(std::lround(pixels_at_96 * dpi_ / 96.0)); }

 private:
  int dpi_;
};

HFONT make_font(int pixel_height, int weight) {
  return CreateFontA(-pixel_height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     DEFAULT_QUALITY, DEFAULT_PITCH, "MS Sans Serif");
}

struct Layout {
  RECT icon{};
  POINT text{};
  int line_height = 0;
  RECT button{};
  SIZE client{};
};

struct BoxState {
  BoxState(std::string_view text, UINT type, const Scale& scale)
      : lines(split_lines(text)),
        icon(icon_of(type)),
        font(make_font(scale(12), FW_NORMAL)),
        icon_font(make_font(scale(24), FW_BOLD)) {}
  std::vector<std::string> lines;
  BoxIcon icon;
  GdiHandle font;
  GdiHandle icon_font;
  Layout layout;
  bool button_down = false;
  bool done = false;
};

BoxState* state_of(HWND hwnd) { return reinterpret_cast<BoxState*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)); }

SIZE text_size(HDC dc, const std::string& text) {
  SIZE size{0, 0};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size;
}

Layout lay_out(HDC dc, const BoxState& box, const Scale& scale) {
  SelectObject(dc, box.font.get());
  int text_width = 0;
  int line_height = text_size(dc, "").cy;
  for (const std::string& line : box.lines) text_width = std::max<int>(text_width, text_size(dc, line).cx);
  const int text_height = line_height * static_cast<int>(box.lines.size());
  const int margin = scale(12);
  const int icon_size = box.icon == BoxIcon::none ? 0 : scale(32);
  const int gap = box.icon == BoxIcon::none ? 0 : scale(12);
  const int content_height = std::max(icon_size, text_height);
  const SIZE button{scale(75), scale(23)};

  Layout layout;
  layout.line_height = line_height;
  layout.icon = RECT{margin, margin, margin + icon_size, margin + icon_size};
  layout.text = POINT{margin + icon_size + gap, margin + (content_height - text_height) / 2};
  const int width = std::max({layout.text.x + text_width + margin, button.cx + 2 * margin, scale(160)});
  const int button_top = margin + content_height + scale(14);
  layout.button = RECT{(width - button.cx) / 2, button_top, (width - button.cx) / 2 + button.cx, button_top + button.cy};
  layout.client = SIZE{width, button_top + button.cy + margin};
  return layout;
}

void fill(HDC dc, const RECT& rect, COLORREF colour) {
  const GdiHandle brush(CreateSolidBrush(colour));
  FillRect(dc, &rect, brush.get());
}

void frame(HDC dc, const RECT& rect, COLORREF colour) {
  const GdiHandle brush(CreateSolidBrush(colour));
  FrameRect(dc, &rect, brush.get());
}

void centred_text(HDC dc, const RECT& box, const char* text, COLORREF colour) {
  const SIZE size = text_size(dc, text);
  SetTextColor(dc, colour);
  SetBkMode(dc, TRANSPARENT);
  TextOutA(dc, (box.left + box.right - size.cx) / 2, (box.top + box.bottom - size.cy) / 2, text,
           static_cast<int>(std::string_view(text).size()));
}

// A part of the icon given in 32ths of its side.
RECT part(const RECT& icon, int left, int top, int right, int bottom) {
  const auto at = [&](int along, int from, int side) { return from + along * side / 32; };
  const int side = icon.right - icon.left;
  return RECT{at(left, icon.left, side), at(top, icon.top, side), at(right, icon.left, side), at(bottom, icon.top, side)};
}

POINT point_in(const RECT& icon, int x, int y) {
  const int side = icon.right - icon.left;
  return POINT{icon.left + x * side / 32, icon.top + y * side / 32};
}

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
      fill(dc, part(icon, 15, 10, 18, 22), RGB(0, 0, 0));
      fill(dc, part(icon, 15, 24, 18, 27), RGB(0, 0, 0));
      break;
    }
    case BoxIcon::information:
      fill_ellipse(*context, icon, RGB(30, 90, 200));
      fill(dc, part(icon, 14, 7, 18, 11), white);
      fill(dc, part(icon, 14, 13, 18, 25), white);
      break;
    case BoxIcon::question:
      fill_ellipse(*context, icon, RGB(30, 90, 200));
      SelectObject(dc, box.icon_font.get());
      centred_text(dc, icon, "?", white);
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
  fill(dc, RECT{0, 0, layout.client.cx, layout.client.cy}, GetSysColor(COLOR_BTNFACE));
  draw_icon(dc, box);

  SelectObject(dc, box.font.get());
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkMode(dc, TRANSPARENT);
  int y = layout.text.y;
  for (const std::string& line : box.lines) {
    TextOutA(dc, layout.text.x, y, line.c_str(), static_cast<int>(line.size()));
    y += layout.line_height;
  }

  // the default button: a dark outer frame, a lighter inner one, pushed in while held
  const RECT& button = layout.button;
  fill(dc, button, box.button_down ? RGB(200, 200, 200) : RGB(225, 225, 225));
  frame(dc, button, RGB(0, 0, 0));
  frame(dc, RECT{button.left + 1, button.top + 1, button.right - 1, button.bottom - 1}, RGB(128, 128, 128));
  centred_text(dc, button, "OK", GetSysColor(COLOR_WINDOWTEXT));
  EndPaint(hwnd, &paint_info);
}

bool on_button(const BoxState& box, LPARAM position) {
  const int x = static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(position)));
  const int y = static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(position)));
  const RECT& b = box.layout.button;
  return x >= b.left && x < b.right && y >= b.top && y < b.bottom;
}

LRESULT CALLBACK box_procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  BoxState* box = state_of(hwnd);
  if (box == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_PAINT:
      paint(hwnd, *box);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the paint covers the whole client area
    case WM_KEYDOWN:
      if (wParam == VK_RETURN || wParam == VK_ESCAPE || wParam == VK_SPACE) box->done = true;
      return 0;
    case WM_LBUTTONDOWN:
      box->button_down = on_button(*box, lParam);
      if (box->button_down) InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_LBUTTONUP:
      if (box->button_down && on_button(*box, lParam)) box->done = true;
      if (box->button_down) InvalidateRect(hwnd, nullptr, FALSE);
      box->button_down = false;
      return 0;
    case WM_CLOSE:
    case WM_DESTROY:
      box->done = true;
      return 0;
    default:
      return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

void register_box_class() {
  WNDCLASSA window_class{};
  window_class.lpfnWndProc = box_procedure;
  window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1));
  window_class.lpszClassName = box_class_name;
  RegisterClassA(&window_class);  // 0 once the class exists: the same class serves every box
}

// The owner takes no input while the box shows; it is enabled again before the box goes, so
// that activation can return to it.
class DisabledOwner {
 public:
  explicit DisabledOwner(HWND owner) {
    if (owner == nullptr || !IsWindow(owner)) return;
    const LONG style = GetWindowLongA(owner, GWL_STYLE);
    if ((static_cast<DWORD>(style) & WS_DISABLED) != 0) return;
    owner_ = owner;
    SetWindowLongA(owner_, GWL_STYLE, static_cast<LONG>(static_cast<DWORD>(style) | WS_DISABLED));
  }
  ~DisabledOwner() {
    if (owner_ == nullptr || !IsWindow(owner_)) return;
    const auto style = static_cast<DWORD>(GetWindowLongA(owner_, GWL_STYLE));
    SetWindowLongA(owner_, GWL_STYLE, static_cast<LONG>(style & ~WS_DISABLED));
  }
  DisabledOwner(const DisabledOwner&) = delete;
  DisabledOwner& operator=(const DisabledOwner&) = delete;

 private:
  HWND owner_ = nullptr;
};

POINT centred_place(HWND owner, SIZE size) {
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  RECT owner_rect{};
  if (owner != nullptr && IsWindowVisible(owner) && GetWindowRect(owner, &owner_rect) &&
      owner_rect.right > owner_rect.left && owner_rect.bottom > owner_rect.top) {
    area = owner_rect;
  }
  return POINT{area.left + (area.right - area.left - size.cx) / 2, area.top + (area.bottom - area.top - size.cy) / 2};
}

// Runs the messages of every window until the box is done. A WM_QUIT ends the box too and is
// posted again for the loop that called it, as Windows does.
void run_modal_loop(const BoxState& box) {
  MSG msg{};
  while (!box.done) {
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (got == -1) return;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace
}  // namespace tavolin::x11

using namespace tavolin::x11;

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  register_box_class();
  const Scale scale;
  BoxState box(text != nullptr ? text : "", type, scale);
  const bool topmost = (type & MB_SYSTEMMODAL) != 0 ||
                       (owner != nullptr && (static_cast<DWORD>(GetWindowLongA(owner, GWL_EXSTYLE)) & WS_EX_TOPMOST) != 0);
  const HWND hwnd = CreateWindowExA(WS_EX_DLGMODALFRAME | (topmost ? WS_EX_TOPMOST : 0), box_class_name,
                                    caption != nullptr ? caption : "Error", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0,
                                    1, 1, owner, nullptr, nullptr, nullptr);
  if (hwnd == nullptr) return 0;
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&box));
  box.layout = lay_out(GetDC(hwnd), box, scale);
  const POINT place = centred_place(owner, box.layout.client);
  MoveWindow(hwnd, place.x, place.y, box.layout.client.cx, box.layout.client.cy, FALSE);

  {
    const DisabledOwner disabled(owner);
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    run_modal_loop(box);
  }
  if (IsWindow(hwnd)) {
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    DestroyWindow(hwnd);
  }
  return IDOK;
}
