// What the layer's own dialogs (the message box and the screen-saver password dialogs) share:
// GDI objects owned for a scope, the drawing of faces, frames and text, the rule that places
// a dialog on the screen, and the modal window with its one message loop. Internal to
// platform/x11.
#pragma once

#include "platform/x11/api_types.h"
#include "platform/x11/api_user32.h"

#include <functional>
#include <string_view>

namespace tavolin::x11::dialog {

// A GDI object (a brush, a font) deleted when it goes.
class OwnedGdiObject {
 public:
  explicit OwnedGdiObject(HGDIOBJ object) : object_(object) {}
  ~OwnedGdiObject();
  OwnedGdiObject(const OwnedGdiObject&) = delete;
  OwnedGdiObject& operator=(const OwnedGdiObject&) = delete;
  HGDIOBJ get() const { return object_; }

 private:
  HGDIOBJ object_;
};

// Drawing in a dialog's client area. Text goes over what is there, with no box behind it,
// in the font selected into `dc`.
void fill(HDC dc, const RECT& rect, COLORREF colour);
void frame(HDC dc, const RECT& rect, COLORREF colour);
SIZE text_extent(HDC dc, std::string_view text);
void text_at(HDC dc, int x, int y, std::string_view text, COLORREF colour);
void centred_text(HDC dc, const RECT& box, std::string_view text, COLORREF colour);

// Where a dialog of `size` goes, in screen pixels. Over its owner when the owner shows and
// is at least as large as the dialog, else over the screen, centred; then moved, as far as
// it fits, so that the whole dialog lies on the screen.
POINT origin_for(HWND owner, SIZE size);

// A dialog's window class: its name, its procedure and its background brush.
struct DialogClass {
  const char* name;
  WNDPROC procedure;
  HBRUSH background = nullptr;
};

// The procedure of a dialog class whose windows carry their `Handler` in GWLP_USERDATA:
// messages go to Handler::handle, and to DefWindowProcA while no handler is carried.
template <typename Handler>
LRESULT CALLBACK procedure_of(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* const handler = reinterpret_cast<Handler*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  return handler != nullptr ? handler->handle(hwnd, message, wParam, lParam)
                            : DefWindowProcA(hwnd, message, wParam, lParam);
}

// Whether a dialog stays above the windows that are not topmost.
enum class Stacking { normal, topmost };

// A dialog's window: a hidden captioned popup with a modal frame, owned by `owner`, carrying
// `handler` for its class's procedure. It lets go of the handler and is destroyed when it
// goes.
class ModalWindow {
 public:
  ModalWindow(const DialogClass& window_class, const char* caption, HWND owner, Stacking stacking, void* handler);
  ~ModalWindow();
  ModalWindow(const ModalWindow&) = delete;
  ModalWindow& operator=(const ModalWindow&) = delete;

  // Null when the window could not be made.
  HWND hwnd() const { return hwnd_; }

  // Gives the window `client` pixels and puts it where origin_for says.
  void place(SIZE client) const;

  // Shows the window with the keyboard focus and hands out every message of the thread, the
  // owner disabled meanwhile, until `finished` says the dialog is done. A WM_QUIT ends the
  // dialog too and is posted again for the loop outside; a queue that cannot be read
  // (GetMessage's -1) ends it as a close request would. A dialog that `finished` does not
  // call done when this returns was closed unanswered.
  void run(const std::function<bool()>& finished) const;

 private:
  HWND owner_;
  HWND hwnd_ = nullptr;
};

}  // namespace tavolin::x11::dialog
