// The screen-saver password services on our own modal dialog, "Tavolin - Screen saver
// password", built on the layer's windows, messages and text: PwdChangePasswordA asks for the
// old password (when one is kept) and the new one twice; VerifyScreenSavePwd asks for the
// password. Typed characters show as '*'; the clear text lives only in fixed buffers that
// are wiped, and reaches nothing but the password store. A password longer than the store
// keeps is refused with a warning, never cut short. Window, drawing kit, placing and modal
// loop are the layer's dialog kit's.
#include "platform/x11/api_advapi32.h"
#include "platform/x11/api_gdi32.h"
#include "platform/x11/api_kernel32.h"
#include "platform/x11/api_user32.h"
#include "platform/x11/dialog.h"
#include "platform/x11/password_store.h"

#include <string.h>
#include <strings.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace {

namespace dialog = tavolin::x11::dialog;

constexpr char kCaption[] = "Tavolin - Screen saver password";
constexpr char kTooLong[] = "Too long: a password has at most 511 bytes.";
static_assert(tavolin::x11::kMaxPasswordBytes == 511, "the warning names the store's limit");

// One typed password, in a buffer that never moves and is wiped when cleared or gone. A
// byte past the store's limit is not taken and marks the field too long until it is
// cleared: what it holds then is no longer what was typed.
class SecretField {
 public:
  static constexpr std::size_t kCapacity = tavolin::x11::kMaxPasswordBytes;  // bytes of UTF-8

  SecretField() = default;
  SecretField(const SecretField&) = delete;
  SecretField& operator=(const SecretField&) = delete;
  ~SecretField() { clear(); }

  void clear() {
    explicit_bzero(bytes_.data(), bytes_.size());
    length_ = 0;
    too_long_ = false;
  }
  // False when the byte did not fit.
  bool type(unsigned char byte) {
    if (length_ == kCapacity) too_long_ = true;
    if (too_long_) return false;
    bytes_[length_++] = static_cast<char>(byte);
    return true;
  }
  // Takes back the last character with all the bytes of its UTF-8 sequence; a field that was
  // too long is cleared whole.
  void erase_last_character() {
    if (too_long_) return clear();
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
  bool too_long() const { return too_long_; }

 private:
  std::array<char, kCapacity + 1> bytes_{};
  std::size_t length_ = 0;
  bool too_long_ = false;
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

  // The dialog window's messages.
  LRESULT handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  void add_field(const char* label) {
    const int top = kFirstRow + static_cast<int>(field_count_) * kRowHeight;
    places_[field_count_++] = FieldPlace{label, RECT{kMargin + kLabelWidth, top, kClientWidth - kMargin, top + kFieldHeight}};
  }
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
  dialog::OwnedGdiObject font_{CreateFontA(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                           "MS Shell Dlg")};
};

const dialog::DialogClass kDialogClass{"TavolinPasswordDialog", dialog::procedure_of<PasswordDialog>};

Outcome PasswordDialog::run() {
  {
    const dialog::ModalWindow window(kDialogClass, kCaption, owner_, dialog::Stacking::topmost, this);
    window_ = window.hwnd();
    if (window_ != nullptr) {
      window.place(SIZE{kClientWidth, client_height_});
      window.run([this] { return outcome_ != Outcome::open; });
    }
    window_ = nullptr;
  }
  finish(Outcome::cancelled);  // closed unanswered
  for (SecretField& field : fields_) field.clear();
  return outcome_;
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
  dialog::fill(dc, RECT{0, 0, kClientWidth, client_height_}, kFace);
  dialog::text_at(dc, kMargin, kMargin, prompt_, kText);
  for (std::size_t i = 0; i < field_count_; ++i) {
    const RECT& box = places_[i].box;
    dialog::text_at(dc, kMargin, box.top + 3, places_[i].label, kText);
    dialog::fill(dc, box, RGB(255, 255, 255));
    dialog::frame(dc, box, i == focused_ ? kFocus : RGB(128, 128, 128));
    if (i == focused_) dialog::frame(dc, RECT{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, kFocus);
    const std::string stars(std::min<std::size_t>(fields_[i].characters(), 40), '*');
    const std::string shown = i == focused_ ? stars + "|" : stars;
    dialog::text_at(dc, box.left + 6, box.top + 3, shown, kText);
  }
  if (!message_.empty())
    dialog::text_at(dc, kMargin, kFirstRow + static_cast<int>(field_count_) * kRowHeight, message_, kWarning);
  for (const auto& [rect, label] : {std::pair{ok_, "OK"}, std::pair{cancel_, "Cancel"}}) {
    dialog::fill(dc, rect, RGB(225, 225, 225));
    dialog::frame(dc, rect, RGB(64, 64, 64));
    dialog::centred_text(dc, rect, label, kText);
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
  if (!fields_[focused_].type(static_cast<unsigned char>(byte))) message_ = kTooLong;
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
  for (std::size_t i = 0; i < field_count_; ++i)
    if (fields_[i].too_long()) return refuse(kTooLong, i);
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
