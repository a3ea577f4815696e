// The kit of the layer's own dialogs: owned GDI objects, faces, frames and text, the placing
// rule, and the modal window with its message loop.
#include "platform/x11/dialog.h"

#include "platform/x11/api_gdi32.h"
#include "platform/x11/api_user32.h"

#include <algorithm>

namespace tavolin::x11::dialog {
namespace {

// The owner takes no input while the dialog shows; it is enabled again before the dialog
// goes, so that activation can return to it. The layer keeps the styles of its own windows
// only, so an owner of another program is left as it is.
class DisabledOwner {
 public:
  explicit DisabledOwner(HWND owner) {
    if (owner == nullptr || !IsWindow(owner)) return;
    const auto style = static_cast<DWORD>(GetWindowLongA(owner, GWL_STYLE));
    if ((style & WS_DISABLED) != 0) return;
    owner_ = owner;
    SetWindowLongA(owner_, GWL_STYLE, static_cast<LONG>(style | WS_DISABLED));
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

// The start of a span of `length` centred on [low, high), moved into [0, end) as far as it fits.
int centred_start(int low, int high, int length, int end) {
  const int centred = low + (high - low - length) / 2;
  return std::max(0, std::min(centred, end - length));
}

}  // namespace

OwnedGdiObject::~OwnedGdiObject() {
  if (object_ != nullptr) DeleteObject(object_);
}

void fill(HDC dc, const RECT& rect, COLORREF colour) {
  const OwnedGdiObject brush(CreateSolidBrush(colour));
  FillRect(dc, &rect, static_cast<HBRUSH>(brush.get()));
}

void frame(HDC dc, const RECT& rect, COLORREF colour) {
  const OwnedGdiObject brush(CreateSolidBrush(colour));
  FrameRect(dc, &rect, static_cast<HBRUSH>(brush.get()));
}

SIZE text_extent(HDC dc, std::string_view text) {
  SIZE size{0, 0};
  GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
  return size;
}

void text_at(HDC dc, int x, int y, std::string_view text, COLORREF colour) {
  SetTextColor(dc, colour);
  SetBkMode(dc, TRANSPARENT);
  TextOutA(dc, x, y, text.data(), static_cast<int>(text.size()));
}

void centred_text(HDC dc, const RECT& box, std::string_view text, COLORREF colour) {
  const SIZE size = text_extent(dc, text);
  text_at(dc, box.left + (box.right - box.left - size.cx) / 2, box.top + (box.bottom - box.top - size.cy) / 2, text,
          colour);
}

POINT origin_for(HWND owner, SIZE size) {
  const int screen_width = GetSystemMetrics(SM_CXSCREEN);
  const int screen_height = GetSystemMetrics(SM_CYSCREEN);
  RECT area{0, 0, screen_width, screen_height};
  RECT owner_rect{};
  if (owner != nullptr && IsWindowVisible(owner) && GetWindowRect(owner, &owner_rect) &&
      owner_rect.right - owner_rect.left >= size.cx && owner_rect.bottom - owner_rect.top >= size.cy) {
    area = owner_rect;
  }
  return POINT{centred_start(area.left, area.right, size.cx, screen_width),
               centred_start(area.top, area.bottom, size.cy, screen_height)};
}

ModalWindow::ModalWindow(const DialogClass& window_class, const char* caption, HWND owner, Stacking stacking,
                         void* handler)
    : owner_(owner) {
  WNDCLASSA description{};
  description.lpfnWndProc = window_class.procedure;
  description.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  description.hbrBackground = window_class.background;
  description.lpszClassName = window_class.name;
  RegisterClassA(&description);  // 0 once the class exists: one class serves every dialog of its kind
  const DWORD ex_style = WS_EX_DLGMODALFRAME | (stacking == Stacking::topmost ? WS_EX_TOPMOST : 0);
  hwnd_ = CreateWindowExA(ex_style, window_class.name, caption, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 1, 1, owner,
                          nullptr, nullptr, nullptr);
  if (hwnd_ != nullptr) SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(handler));
}

ModalWindow::~ModalWindow() {
  if (hwnd_ == nullptr || !IsWindow(hwnd_)) return;
  SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
  DestroyWindow(hwnd_);
}

void ModalWindow::place(SIZE client) const {
  // The layer's windows are their client areas: the outer size is the client's.
  const POINT origin = origin_for(owner_, client);
  MoveWindow(hwnd_, origin.x, origin.y, client.cx, client.cy, FALSE);
}

void ModalWindow::run(const std::function<bool()>& finished) const {
  const DisabledOwner disabled(owner_);
  ShowWindow(hwnd_, SW_SHOW);
  SetForegroundWindow(hwnd_);
  SetFocus(hwnd_);
  UpdateWindow(hwnd_);
  MSG msg{};
  while (!finished()) {
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
    if (got == 0 || got == -1) return;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace tavolin::x11::dialog
