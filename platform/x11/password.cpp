// The screen-saver password services on our own modal dialog, "Tavolin - Screen saver
// password", built on the layer's windows, messages and text: PwdChangePasswordA asks for the
// old password (when one is kept) and the new one twice; VerifyScreenSavePwd asks for the
// password. Typed characters show as '*'; the clear text lives only in fixed buffers that
// are wiped, and reaches nothing but the password store.
#include "platform/x11/api_advapi32.h"
#include "platform/x11/api_gdi32.h"
#include "platform/x11/api_kernel32.h"
#include "platform/x11/api_user32.h"
#include "platform/x11/password_store.h"

#include <string.h>
#include <strings.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <string_view>

namespace {

constexpr char kCaption[] = "Tavolin - Screen saver password";
constexpr char kClassName[] = "TavolinPasswordDialog";

// One typed password, in a buffer that never moves and is wiped when cleared or gone.
class SecretField {
 public:
  static constexpr std::size_t kCapacity = 127;  // bytes of UTF-8

  SecretField() = default;
  SecretField(const SecretField&) = delete;
  SecretField& operator=(const SecretField&) = delete;
  ~SecretField() { clear(); }

  void clear() {
    explicit_bzero(bytes_.data(), bytes_.size());
    length_ = 0;
  }
  void type(unsigned char byte) {
    if (length_ < kCapacity) bytes_[length_++] = static_cast<char>(byte);
  }
  // Takes back the last character with all the bytes of its UTF-8 sequence.
  void erase_last_character() {
    while (length_ > 0) {
      const auto byte = static_cast<unsigned char>(bytes_[--length_]);
      bytes_[length_] = '\0';
      if ((byte & 0xC0) != 0x80) break;
    }
  }
  std::size_t characters() const {
    std::size_t count = 0;
    for (std::size_t i = 0; i < length_; ++i) count += (static_cast<unsigned char>(bytes_[i]) & 0xC0) != 0x80;
    return count;
  }
  std::string_view text() const { return std::string_view(bytes_.data(), length_); }
  bool same_as(const SecretField& other) const { return text() == other.text(); }

 private:
  std::array<char, kCapacity + 1> bytes_{};
  std::size_t length_ = 0;
};

enum class DialogKind { change, verify };
enum class Outcome { open, done, cancelled };

struct FieldPlace {
  const char* label;
  RECT box;
};

// Layout, in client pixels.
constexpr int kClientWidth = 430;
constexpr int kMargin = 16;
constexpr int kLabelWidth = 186;
constexpr int kRowHeight = 36;
constexpr int kFieldHeight = 24;
constexpr int kFirstRow = 48;
constexpr int kButtonWidth = 84;
constexpr int kButtonHeight = 28;

constexpr COLORREF kFace = RGB(212, 208, 200);
constexpr COLORREF kText = RGB(0, 0, 0);
constexpr COLORREF kWarning = RGB(160, 0, 0);
constexpr COLORREF kFocus = RGB(0, 84, 180);

bool inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// A GDI object that is deleted when it goes.
class OwnedGdiObject {
 public:
  explicit OwnedGdiObject(HGDIOBJ object) : object_(object) {}
  OwnedGdiObject(const OwnedGdiObject&) = delete;
  OwnedGdiObject& operator=(const OwnedGdiObject&) = delete;
  ~OwnedGdiObject() {
    if (object_ != nullptr) DeleteObject(object_);
  }
  HGDIOBJ get() const { return object_; }

 private:
  HGDIOBJ object_;
};

void fill(HDC dc, const RECT& r, COLORREF colour) {
  const OwnedGdiObject brush(CreateSolidBrush(colour));
  FillRect(dc, &r, static_cast<HBRUSH>(brush.get()));
}

void frame(HDC dc, const RECT& r, COLORREF colour) {
  const OwnedGdiObject brush(CreateSolidBrush(colour));
  FrameRect(dc, &r, static_cast<HBRUSH>(brush.get()));
}

void text_at(HDC dc, int x, int y, std::string_view text, COLORREF colour) {
  SetTextColor(dc, colour);
  TextOutA(dc, x, y, text.data(), static_cast<int>(text.size()));
}

void centred_text(HDC dc, const RECT& r, std::string_view text, COLORREF colour) {
  SIZE extent{};
  GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &extent);
  text_at(dc, r.left + (r.right - r.left - extent.cx) / 2, r.top + (r.bottom - r.top - extent.cy) / 2, text, colour);
}

class PasswordDialog {
 public:
  PasswordDialog(DialogKind kind, HWND owner) : kind_(kind), owner_(owner) {
    if (kind == DialogKind::verify) {
      prompt_ = "Type the screen saver password.";
      add_field("Password:");
    } else {
      prompt_ = "Change the screen saver password.";
      asks_old_ = tavolin::x11::password_is_set();
      if (asks_old_) add_field("Old password:");
      add_field("New password:");
      add_field("Confirm new password:");
    }
    const int buttons_top = kFirstRow + static_cast<int>(field_count_) * kRowHeight + 32;
    ok_ = RECT{kClientWidth - kMargin - 2 * kButtonWidth - 8, buttons_top, kClientWidth - kMargin - kButtonWidth - 8,
               buttons_top + kButtonHeight};
    cancel_ = RECT{kClientWidth - kMargin - kButtonWidth, buttons_top, kClientWidth - kMargin, buttons_top + kButtonHeight};
    client_height_ = buttons_top + kButtonHeight + kMargin;
  }
  PasswordDialog(const PasswordDialog&) = delete;
  PasswordDialog& operator=(const PasswordDialog&) = delete;

  // Shows the dialog and returns once it has closed.
  Outcome run();
  bool accepted_password() const { return accepted_; }

  static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  LRESULT handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  void add_field(const char* label) {
    const int top = kFirstRow + static_cast<int>(field_count_) * kRowHeight;
    places_[field_count_++] = FieldPlace{label, RECT{kMargin + kLabelWidth, top, kClientWidth - kMargin, top + kFieldHeight}};
  }
  bool create_window();
  void run_modal_loop();
  void paint();
  void repaint() { InvalidateRect(window_, nullptr, FALSE); }
  void key_down(WPARAM key);
  void typed(WPARAM byte);
  void clicked(POINT point);
  void move_focus(int step);
  void submit();
  void submit_verify();
  void submit_change();
  void refuse(const char* message, std::size_t first_field_to_clear);
  void finish(Outcome outcome);

  DialogKind kind_;
  HWND owner_;
  HWND window_ = nullptr;
  bool asks_old_ = false;
  const char* prompt_ = "";
  std::array<SecretField, 3> fields_;
  std::array<FieldPlace, 3> places_{};
  std::size_t field_count_ = 0;
  std::size_t focused_ = 0;
  std::string message_;
  RECT ok_{};
  RECT cancel_{};
  int client_height_ = 0;
  Outcome outcome_ = Outcome::open;
  bool accepted_ = false;
  OwnedGdiObject font_{CreateFontA(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                   CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "MS Shell Dlg")};
};

bool register_dialog_class() {
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &PasswordDialog::procedure;
    wc.lpszClassName = kClassName;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    return RegisterClassA(&wc) != 0;
  }();
  return registered;
}

// Centred over the owner when it is a window, else over the screen.
POINT dialog_origin(HWND owner, int width, int height) {
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  RECT owner_rect{};
  if (owner != nullptr && IsWindow(owner) && GetWindowRect(owner, &owner_rect) &&
      owner_rect.right - owner_rect.left >= width && owner_rect.bottom - owner_rect.top >= height)
    area = owner_rect;
  return POINT{area.left + (area.right - area.left - width) / 2, area.top + (area.bottom - area.top - height) / 2};
}

bool PasswordDialog::create_window() {
  if (!register_dialog_class()) return false;
  constexpr DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  constexpr DWORD ex_style = WS_EX_DLGMODALFRAME | WS_EX_TOPMOST;
  RECT outer{0, 0, kClientWidth, client_height_};
  AdjustWindowRectEx(&outer, style, FALSE, ex_style);
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  const HWND owner = owner_ != nullptr && IsWindow(owner_) ? owner_ : nullptr;
  const POINT origin = dialog_origin(owner, width, height);
  window_ = CreateWindowExA(ex_style, kClassName, kCaption, style, origin.x, origin.y, width, height, owner, nullptr,
                            nullptr, nullptr);
  if (window_ == nullptr) return false;
  SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  return true;
}

Outcome PasswordDialog::run() {
  if (!create_window()) return Outcome::cancelled;
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  SetFocus(window_);
  UpdateWindow(window_);
  run_modal_loop();
  if (window_ != nullptr) {
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
    window_ = nullptr;
  }
  for (SecretField& field : fields_) field.clear();
  return outcome_;
}

// Every message of the thread is handed out while the dialog is open, as in any modal loop;
// a WM_QUIT ends the dialog and is posted again for the loop outside.
void PasswordDialog::run_modal_loop() {
  while (outcome_ == Outcome::open) {
    MSG msg{};
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got <= 0) {
      if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
      outcome_ = Outcome::cancelled;
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

LRESULT CALLBACK PasswordDialog::procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* dialog = reinterpret_cast<PasswordDialog*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (dialog == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
  return dialog->handle(hwnd, message, wParam, lParam);
}

LRESULT PasswordDialog::handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: paint(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_KEYDOWN: key_down(wParam); return 0;
    case WM_CHAR: typed(wParam); return 0;
    case WM_LBUTTONDOWN:
      clicked(POINT{static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam))),
                    static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lParam)))});
      return 0;
    case WM_CLOSE: finish(Outcome::cancelled); return 0;
    case WM_DESTROY:
      window_ = nullptr;  // destroyed from outside: the dialog ends as cancelled
      if (outcome_ == Outcome::open) outcome_ = Outcome::cancelled;
      return 0;
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

void PasswordDialog::paint() {
  PAINTSTRUCT ps{};
  const HDC dc = BeginPaint(window_, &ps);
  if (dc == nullptr) return;
  const HGDIOBJ previous_font = SelectObject(dc, font_.get());
  SetBkMode(dc, TRANSPARENT);
  fill(dc, RECT{0, 0, kClientWidth, client_height_}, kFace);
  text_at(dc, kMargin, kMargin, prompt_, kText);
  for (std::size_t i = 0; i < field_count_; ++i) {
    const RECT& box = places_[i].box;
    text_at(dc, kMargin, box.top + 3, places_[i].label, kText);
    fill(dc, box, RGB(255, 255, 255));
    frame(dc, box, i == focused_ ? kFocus : RGB(128, 128, 128));
    if (i == focused_) frame(dc, RECT{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, kFocus);
    const std::string stars(std::min<std::size_t>(fields_[i].characters(), 40), '*');
    const std::string shown = i == focused_ ? stars + "|" : stars;
    text_at(dc, box.left + 6, box.top + 3, shown, kText);
  }
  if (!message_.empty())
    text_at(dc, kMargin, kFirstRow + static_cast<int>(field_count_) * kRowHeight, message_, kWarning);
  for (const auto& [rect, label] : {std::pair{ok_, "OK"}, std::pair{cancel_, "Cancel"}}) {
    fill(dc, rect, RGB(225, 225, 225));
    frame(dc, rect, RGB(64, 64, 64));
    centred_text(dc, rect, label, kText);
  }
  SelectObject(dc, previous_font);
  EndPaint(window_, &ps);
}

void PasswordDialog::key_down(WPARAM key) {
  switch (key) {
    case VK_ESCAPE: finish(Outcome::cancelled); break;
    case VK_TAB: move_focus(GetKeyState(VK_SHIFT) < 0 ? -1 : 1); break;
    case VK_RETURN:
      // Enter goes on to the next field, and from the last one it is OK.
      if (focused_ + 1 < field_count_) move_focus(1);
      else submit();
      break;
    case VK_BACK:
      fields_[focused_].erase_last_character();
      repaint();
      break;
    default: break;
  }
}

// Characters come one UTF-8 byte a message; control characters are keys, handled above.
void PasswordDialog::typed(WPARAM byte) {
  if (byte < 0x20 || byte == 0x7F || byte > 0xFF) return;
  fields_[focused_].type(static_cast<unsigned char>(byte));
  repaint();
}

void PasswordDialog::clicked(POINT point) {
  if (inside(ok_, point)) return submit();
  if (inside(cancel_, point)) return finish(Outcome::cancelled);
  for (std::size_t i = 0; i < field_count_; ++i) {
    if (inside(places_[i].box, point)) {
      focused_ = i;
      repaint();
    }
  }
}

void PasswordDialog::move_focus(int step) {
  const auto count = static_cast<int>(field_count_);
  focused_ = static_cast<std::size_t>((static_cast<int>(focused_) + step + count) % count);
  repaint();
}

void PasswordDialog::submit() {
  if (kind_ == DialogKind::verify) submit_verify();
  else submit_change();
}

void PasswordDialog::submit_verify() {
  accepted_ = tavolin::x11::password_matches(fields_[0].text());
  finish(Outcome::done);
}

void PasswordDialog::submit_change() {
  const std::size_t first_new = asks_old_ ? 1 : 0;
  if (asks_old_ && !tavolin::x11::password_matches(fields_[0].text()))
    return refuse("The old password is not correct. Type it again.", 0);
  if (!fields_[first_new].same_as(fields_[first_new + 1]))
    return refuse("The new passwords do not match. Type them again.", first_new);
  if (!tavolin::x11::set_password(fields_[first_new].text()))
    return refuse("The new password could not be saved.", first_new);
  accepted_ = true;
  finish(Outcome::done);
}

// Shows why, clears the fields from `first_field_to_clear` on and puts the focus there.
void PasswordDialog::refuse(const char* message, std::size_t first_field_to_clear) {
  message_ = message;
  for (std::size_t i = first_field_to_clear; i < field_count_; ++i) fields_[i].clear();
  focused_ = first_field_to_clear;
  repaint();
}

void PasswordDialog::finish(Outcome outcome) {
  if (outcome_ == Outcome::open) outcome_ = outcome;
}

}  // namespace

DWORD PwdChangePasswordA(LPCSTR provider, HWND owner, DWORD /*reserved1*/, LPVOID /*reserved2*/) {
  if (provider == nullptr || strcasecmp(provider, "SCRSAVE") != 0) return ERROR_INVALID_PARAMETER;
  PasswordDialog dialog(DialogKind::change, owner);
  const Outcome outcome = dialog.run();
  return outcome == Outcome::done && dialog.accepted_password() ? ERROR_SUCCESS : ERROR_CANCELLED;
}

BOOL VerifyScreenSavePwd(HWND owner) {
  if (!tavolin::x11::password_is_set()) return TRUE;
  PasswordDialog dialog(DialogKind::verify, owner);
  const Outcome outcome = dialog.run();
  return outcome == Outcome::done && dialog.accepted_password() ? TRUE : FALSE;
}
