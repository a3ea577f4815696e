// Picture boxes: the child window of each box, its place on the pixel grid, its painting
// (a Paint handler, or background, picture, labels and border), and its key, mouse and
// paint events. The window procedure finds the box by its window handle, so a hook that
// replaced it and hands messages on with CallWindowProcA reaches the same box.
#include "toolkit/picture_box.h"

#include "toolkit/form.h"
#include "toolkit/forms_internal.h"
#include "toolkit/gdi_internal.h"
#include "toolkit/picture.h"
#include "toolkit/runtime_error.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace toolkit {

// The picture as SetDIBitsToDevice takes it, cut to the inside of the box: bottom-up
// rows, each padded to 4 bytes.
struct PictureBox::DibCache {
  // The clipped size the bits were built for; PaintPicture rebuilds them when the drawable size
  // differs.
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bits;
};

// Keeps a registry of every live picture box. BoxOf finds a box by a linear search for its window
// handle, so a handle no box holds, including nullptr, yields no box.
struct PictureBoxEvents {
  static std::vector<PictureBox*>& Boxes() {
    static std::vector<PictureBox*> boxes;  // every picture box of the program
    return boxes;
  }
  static PictureBox* BoxOf(HWND hwnd) {
    if (hwnd == nullptr) return nullptr;
    for (PictureBox* box : Boxes()) {
      if (box->hwnd_ == hwnd) return box;
    }
    return nullptr;
  }
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static void KeyDown(PictureBox& box, WPARAM wParam);
  static void MouseMove(PictureBox& box, WPARAM wParam, LPARAM lParam);
};

namespace {

// The pointer of boxes with a custom pointer that has no image: made once, for the window
// class of such boxes, and kept as long as the class.
HCURSOR create_blank_cursor() {
  // 32 x 32 pixels at one bit each is 128 bytes per plane; the hotspot is at the top-left corner.
  constexpr int kSize = 32;
  constexpr std::size_t kPlaneBytes = kSize * kSize / 8;
  std::array<BYTE, kPlaneBytes> and_plane{};
  and_plane.fill(0xFF);  // keep the screen ...
  const std::array<BYTE, kPlaneBytes> xor_plane{};  // ... and change nothing
  return CreateCursor(nullptr, 0, 0, kSize, kSize, and_plane.data(), xor_plane.data());
}

void require_size(double value) {
  if (value < 0) raise_error(error::invalid_property_value);
}

// Maps the MK_ flags to 1 left | 2 right | 4 middle.
std::int16_t mouse_buttons(WPARAM wParam) {
  return static_cast<std::int16_t>(((wParam & MK_LBUTTON) != 0 ? 1 : 0) | ((wParam & MK_RBUTTON) != 0 ? 2 : 0) |
                                   ((wParam & MK_MBUTTON) != 0 ? 4 : 0));
}

// Mouse messages carry flags for shift and ctrl but none for Alt, so Alt is read from the keyboard
// state.
std::int16_t mouse_shift(WPARAM wParam) {
  return static_cast<std::int16_t>(((wParam & MK_SHIFT) != 0 ? 1 : 0) | ((wParam & MK_CONTROL) != 0 ? 2 : 0) |
                                   (GetKeyState(VK_MENU) < 0 ? 4 : 0));
}

}  // namespace

// The box is a container in its own right, with its own scale, and registers both with its parent
// container and in the global registry. Its window is made only later, by CreateBoxWindow.
PictureBox::PictureBox(Container& container, PictureBoxSettings settings)
    : Container(container.OwnerForm(), settings.scale_mode),
      container_(container),
      settings_(std::move(settings)),
      visible_(settings_.visible) {
  container_.picture_boxes_.push_back(this);
  PictureBoxEvents::Boxes().push_back(this);
}

// Leaves both lists, so neither the container nor BoxOf reaches the box after it is gone.
PictureBox::~PictureBox() {
  DestroyBoxWindow();
  std::erase(container_.picture_boxes_, this);
  std::erase(PictureBoxEvents::Boxes(), this);
}

double PictureBox::TwipsPerPixelX() const { return detail::TwipsPerPixelX(); }
double PictureBox::TwipsPerPixelY() const { return detail::TwipsPerPixelY(); }

// --- the window ---

void PictureBox::CreateBoxWindow() {
  const bool blank_pointer = settings_.mouse_pointer == MousePointer::Blank;
  // Both classes are registered on the first window made, whatever pointer that box uses. The
  // blank cursor is created once, with its class.
  static const ATOM box_class = detail::RegisterWindowClass(detail::kPictureBoxClass, &PictureBoxEvents::Procedure,
                                                            LoadCursorA(nullptr, IDC_ARROW));
  static const ATOM blank_pointer_class = detail::RegisterWindowClass(
      detail::kBlankPointerPictureBoxClass, &PictureBoxEvents::Procedure, create_blank_cursor());
  (void)box_class;
  (void)blank_pointer_class;
  // The design place is converted anew each time the window is made, so changes made through the
  // setters do not survive a new window. The picture object is likewise rebuilt from the settings.
  const ScaleMode outer = container_.InsideScale();
  left_ = TwipsToScale(settings_.left, outer, TwipsPerPixelX());
  top_ = TwipsToScale(settings_.top, outer, TwipsPerPixelY());
  width_ = TwipsToScale(settings_.width, outer, TwipsPerPixelX());
  height_ = TwipsToScale(settings_.height, outer, TwipsPerPixelY());
  visible_ = settings_.visible;
  if (!settings_.picture.empty()) picture_ = std::make_unique<toolkit::StdPicture>(settings_.picture);
  const int origin = container_.InsideOrigin();
  const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | (visible_ ? WS_VISIBLE : 0);
  const char* window_class = blank_pointer ? detail::kBlankPointerPictureBoxClass : detail::kPictureBoxClass;
  // Converts the position the same way as ApplyPlace, scale to pixels plus the container's
  // InsideOrigin, so both put the box in the same spot.
  hwnd_ = CreateWindowExA(0, window_class, "", style, ToPixels(left_, outer, TwipsPerPixelX()) + origin,
                          ToPixels(top_, outer, TwipsPerPixelY()) + origin, ToPixels(width_, outer, TwipsPerPixelX()),
                          ToPixels(height_, outer, TwipsPerPixelY()), container_.WindowIfMade(), nullptr, nullptr,
                          nullptr);
  // A window that cannot be made is reported as out of memory.
  if (hwnd_ == nullptr) raise_error(error::out_of_memory);
  // Boxes inside this one are made only now, because they need hwnd_ as their parent.
  CreateChildWindows();
}

// Inner windows go first. Clearing hwnd_ before DestroyWindow makes BoxOf miss this box for the
// WM_DESTROY that follows. IsWindow covers a window that already went with its parent. Dropping
// the picture and bitmap lets the next window rebuild them from the settings.
void PictureBox::DestroyBoxWindow() {
  DestroyChildWindows();
  if (hwnd_ != nullptr) {
    HWND window = std::exchange(hwnd_, nullptr);  // no event reaches the box from here on
    if (IsWindow(window)) DestroyWindow(window);
  }
  picture_.reset();
  dib_.reset();
}

// Without a window this does nothing. Passing TRUE to MoveWindow repaints the box at its new
// place.
void PictureBox::ApplyPlace() {
  if (hwnd_ == nullptr) return;
  const ScaleMode outer = container_.InsideScale();
  const int origin = container_.InsideOrigin();
  MoveWindow(hwnd_, ToPixels(left_, outer, TwipsPerPixelX()) + origin, ToPixels(top_, outer, TwipsPerPixelY()) + origin,
             ToPixels(width_, outer, TwipsPerPixelX()), ToPixels(height_, outer, TwipsPerPixelY()), TRUE);
}

HWND PictureBox::hWnd() {
  OwnerForm().Load();
  return hwnd_;
}

// The caller gets what GetDC returns; with the class's CS_OWNDC this is the window's own device
// context each time.
HDC PictureBox::hDC() {
  HWND window = hWnd();
  return window != nullptr ? GetDC(window) : nullptr;
}

// --- place and size ---

double PictureBox::Left() {
  OwnerForm().Load();
  return left_;
}

double PictureBox::Top() {
  OwnerForm().Load();
  return top_;
}

double PictureBox::Width() {
  OwnerForm().Load();
  return width_;
}

double PictureBox::Height() {
  OwnerForm().Load();
  return height_;
}

// Positions are not checked, so negative values and places outside the container are accepted.
void PictureBox::Left(double value) {
  OwnerForm().Load();
  left_ = value;
  ApplyPlace();
}

void PictureBox::Top(double value) {
  OwnerForm().Load();
  top_ = value;
  ApplyPlace();
}

void PictureBox::Width(double value) {
  require_size(value);
  OwnerForm().Load();
  width_ = value;
  ApplyPlace();
}

void PictureBox::Height(double value) {
  require_size(value);
  OwnerForm().Load();
  height_ = value;
  ApplyPlace();
}

void PictureBox::Move(double left, double top) {
  OwnerForm().Load();
  left_ = left;
  top_ = top;
  ApplyPlace();
}

void PictureBox::Move(double left, double top, double width, double height) {
  require_size(width);
  require_size(height);
  OwnerForm().Load();
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  ApplyPlace();
}

// Gives the client width minus the border on both sides, never below zero, in the box's own scale.
// With a 100-pixel client, a 1-pixel border and twips, that is 98 x 15 = 1470.
double PictureBox::ScaleWidth() {
  HWND window = hWnd();
  RECT client{};
  if (window != nullptr) GetClientRect(window, &client);
  const int inside = std::max(0, static_cast<int>(client.right - client.left) - 2 * BorderPixels());
  return FromPixels(inside, settings_.scale_mode, TwipsPerPixelX());
}

double PictureBox::ScaleHeight() {
  HWND window = hWnd();
  RECT client{};
  if (window != nullptr) GetClientRect(window, &client);
  const int inside = std::max(0, static_cast<int>(client.bottom - client.top) - 2 * BorderPixels());
  return FromPixels(inside, settings_.scale_mode, TwipsPerPixelY());
}

// SW_SHOWNA shows the box without activating it. visible_ is kept even when there is no window.
void PictureBox::Visible(bool visible) {
  OwnerForm().Load();
  visible_ = visible;
  if (hwnd_ != nullptr) ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
}

void PictureBox::SetFocus() {
  HWND window = hWnd();
  // A hidden box, or one on a hidden form, cannot take the focus; the request is dropped.
  if (window == nullptr || !visible_ || !OwnerForm().Visible()) return;
  ::SetFocus(window);
}

// Invalidating with erase and then calling UpdateWindow makes the box paint before this returns.
void PictureBox::Refresh() {
  HWND window = hWnd();
  if (window == nullptr) return;
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
}

// picture_ exists only once the window has been made, so the form is loaded first. A box without a
// picture gets a shared empty one.
const toolkit::StdPicture& PictureBox::Picture() {
  static const toolkit::StdPicture none;
  OwnerForm().Load();
  return picture_ != nullptr ? *picture_ : none;
}

// --- painting ---

void PictureBox::PaintBox() {
  HWND window = hwnd_;
  PAINTSTRUCT paint{};
  HDC hdc = BeginPaint(window, &paint);
  // BeginPaint validates the update region even when the handler draws nothing.
  if (Paint) {
    // The handler owns every pixel (OpenGL draws here): nothing is drawn under it.
    run_guarded([this] { Paint(); });
  } else {
    RECT client{};
    GetClientRect(window, &client);
    {
      const detail::SolidBrush background(ResolveColor(settings_.back_color));
      FillRect(hdc, &client, background.get());
    }
    // Background first, then picture, then labels, and the frame last so nothing covers it.
    PaintPicture(hdc);
    PaintLabels(hdc);
    if (settings_.border == BoxBorder::FixedSingle) {
      const detail::SolidBrush line(RGB(0, 0, 0));
      FrameRect(hdc, &client, line.get());
    }
  }
  EndPaint(window, &paint);
}

// The picture sits at the inside corner (border, border) and is cut to the inside area. The first
// paint of a shown box is what decodes it.
void PictureBox::PaintPicture(HDC hdc) {
  if (picture_ == nullptr || picture_->empty()) return;
  const toolkit::Picture& pixels = picture_->Pixels();
  RECT client{};
  GetClientRect(hwnd_, &client);
  const int border = BorderPixels();
  const int width = std::min<int>(pixels.width, client.right - client.left - 2 * border);
  const int height = std::min<int>(pixels.height, client.bottom - client.top - 2 * border);
  if (width <= 0 || height <= 0) return;
  // The picture of a window does not change, so the cached bits are rebuilt only when the cut size
  // changes.
  if (dib_ == nullptr || dib_->width != width || dib_->height != height) {
    auto dib = std::make_unique<DibCache>();
    dib->width = width;
    dib->height = height;
    // Rows are padded to 4 bytes; a width of 101 gives 303 bytes, rounded up to 304.
    const auto stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    dib->bits.assign(stride * static_cast<std::size_t>(height), 0);
    const auto picture_stride = static_cast<std::size_t>(pixels.width) * 3;
    for (int row = 0; row < height; ++row) {
      const auto* source = pixels.bgr.data() + static_cast<std::size_t>(row) * picture_stride;
      // The picture's top row goes to the DIB's last row, since a positive biHeight means
      // bottom-up.
      auto* target = dib->bits.data() + static_cast<std::size_t>(height - 1 - row) * stride;
      std::copy_n(source, static_cast<std::size_t>(width) * 3, target);
    }
    dib_ = std::move(dib);
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom-up
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(hdc, border, border, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                    static_cast<UINT>(height), dib_->bits.data(), &info, DIB_RGB_COLORS);
}

// --- the window procedure ---

void PictureBoxEvents::KeyDown(PictureBox& box, WPARAM wParam) {
  // The key code is the low 16 bits of wParam; the shift state comes from the keyboard, not from
  // the message.
  auto key_code = static_cast<std::int16_t>(wParam & 0xFFFF);
  const std::int16_t shift = detail::ShiftState();
  // The form sees the key first. A zero key_code afterwards keeps it from the box's own KeyDown.
  box.OwnerForm().PreviewKey(key_code, shift);
  if (key_code != 0 && box.KeyDown) run_guarded([&box, &key_code, shift] { box.KeyDown(key_code, shift); });
}

void PictureBoxEvents::MouseMove(PictureBox& box, WPARAM wParam, LPARAM lParam) {
  if (!box.MouseMove) return;
  // Taken as signed 16-bit values, positions left of or above the window come out negative.
  const auto x = static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(lParam)));
  const auto y = static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(lParam)));
  const int border = box.BorderPixels();
  // Subtracting the border puts (0, 0) at the inside corner, in the box's own scale. A pixel x of
  // 1 with a 1-pixel border gives 0.
  const auto X = static_cast<float>(FromPixels(x - border, box.settings_.scale_mode, box.TwipsPerPixelX()));
  const auto Y = static_cast<float>(FromPixels(y - border, box.settings_.scale_mode, box.TwipsPerPixelY()));
  const std::int16_t button = mouse_buttons(wParam);
  const std::int16_t shift = mouse_shift(wParam);
  run_guarded([&box, button, shift, X, Y] { box.MouseMove(button, shift, X, Y); });
}

LRESULT CALLBACK PictureBoxEvents::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  PictureBox* box = BoxOf(hwnd);
  // Messages for a handle no box holds, such as those during CreateWindowExA before hwnd_ is set
  // or after DestroyBoxWindow, get default handling.
  if (box == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_PAINT:
      box->PaintBox();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT draws the whole box, or leaves it to the Paint handler
    case WM_KEYDOWN:
      KeyDown(*box, wParam);
      return 0;
    case WM_SYSKEYDOWN:
      KeyDown(*box, wParam);
      // The box's KeyDown runs before the default handling.
      return DefWindowProcA(hwnd, message, wParam, lParam);  // Alt+F4 and the like
    case WM_MOUSEMOVE:
      MouseMove(*box, wParam, lParam);
      return 0;
    // A click gives the box the keyboard focus so that its keys reach KeyDown. Button presses
    // raise no event of their own.
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      ::SetFocus(hwnd);
      return 0;
    // The form keeps this handle as the control to get the focus back later.
    case WM_SETFOCUS:
      box->OwnerForm().focus_to_restore_ = hwnd;
      return 0;
    case WM_DESTROY:
      // The window went with a foreign parent or a close: the box no longer has one.
      box->hwnd_ = nullptr;
      // Only the cached bits go; picture_ stays with the box.
      box->dib_.reset();
      return 0;
    default:
      return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

}  // namespace toolkit
