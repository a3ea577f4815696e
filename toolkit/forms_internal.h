// What the toolkit's own files share about forms beyond form.h: the window procedure of
// forms, the list of the program's forms and the window classes of forms and picture boxes.
#pragma once

#include "platform/win32.h"

#include <cstdint>
#include <vector>

namespace toolkit {

class Form;

struct FormEvents {
  static Form* FormOf(HWND hwnd);
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static bool AnyLoaded();
  static std::vector<HWND> LoadedWindows();
  // Form_Terminate of every form loaded since the last call, in the order of their first load.
  static void TerminateLoadedForms();
};

namespace detail {

inline constexpr const char* kFormClass = "TavolinForm";
inline constexpr const char* kPictureBoxClass = "TavolinPictureBox";
inline constexpr const char* kBlankPointerPictureBoxClass = "TavolinPictureBoxBlankPointer";

// Registers a window class of the toolkit (CS_OWNDC: one device context per window) with
// the cursor its windows show; each caller keeps the atom in a function-local static so it
// registers once.
ATOM RegisterWindowClass(const char* name, WNDPROC procedure, HCURSOR cursor);

// The shift state of key and mouse events: 1 shift | 2 ctrl | 4 alt.
inline std::int16_t ShiftState() {
  return static_cast<std::int16_t>((GetKeyState(VK_SHIFT) < 0 ? 1 : 0) | (GetKeyState(VK_CONTROL) < 0 ? 2 : 0) |
                                   (GetKeyState(VK_MENU) < 0 ? 4 : 0));
}

// The screen's twips per pixel, as Screen reports them.
double TwipsPerPixelX();
double TwipsPerPixelY();

}  // namespace detail
}  // namespace toolkit
