// The recorders behind -Wl,--wrap (see wrapped_calls.h). The layer's Windows functions and
// OpenGL's have C linkage and are wrapped by their names; each recorder is declared with the
// very type of the function it stands for, so a changed declaration fails to compile here. The
// toolkit's SavePicture is wrapped by its mangled name and counts its calls, so a test sees it
// if the wrap no longer catches the viewer's call. Each __real_ symbol is the function the
// wrap replaces.
#include "wrapped_calls.h"

#include "toolkit/file_statements.h"
#include "toolkit/picture.h"
#include "toolkit/runtime_error.h"

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

namespace wrapped {

Calls& calls() {
  static Calls c;
  return c;
}

// Clears only what the calls recorded. The answers and switches a test set up (choose_answer,
// described, max_texture_size, saved_file, echo and so on) stay in place; reset() clears those
// too.
void forget_records() {
  Calls& c = calls();
  c.frames.clear();
  c.chosen.clear();
  c.set_pixel_format_calls = 0;
  c.palettes.clear();
  c.palette_versions.clear();
  c.select_palette_background.clear();
  c.realize_calls = 0;
  c.boxes.clear();
  c.max_texture_size_queries = 0;
  c.cursor_moves.clear();
  c.show_cursor.clear();
  c.procedure_writes.clear();
  c.save_picture_calls = 0;
}

void reset() { calls() = Calls{}; }

namespace {

void echo(const std::string& line) {
  if (calls().echo) std::fprintf(stderr, "%s\n", line.c_str());
}

// Aborts only when forbid_stop_steps is set, and names the call on standard error first.
void forbidden(const char* what) {
  if (!calls().forbid_stop_steps) return;
  std::fprintf(stderr, "forbidden call: %s\n", what);
  std::abort();
}

}  // namespace
}  // namespace wrapped

using wrapped::calls;

extern "C" {

// Functions that are only answered here get no __real_ declaration, because they never reach the
// platform.
decltype(SwapBuffers) __real_SwapBuffers, __wrap_SwapBuffers;
decltype(ChoosePixelFormat) __real_ChoosePixelFormat, __wrap_ChoosePixelFormat;
decltype(SetPixelFormat) __real_SetPixelFormat, __wrap_SetPixelFormat;
decltype(DescribePixelFormat) __real_DescribePixelFormat, __wrap_DescribePixelFormat;
decltype(CreatePalette) __wrap_CreatePalette;
decltype(SelectPalette) __wrap_SelectPalette;
decltype(RealizePalette) __wrap_RealizePalette;
decltype(MessageBoxA) __wrap_MessageBoxA;
decltype(GetActiveWindow) __real_GetActiveWindow, __wrap_GetActiveWindow;
decltype(glGetIntegerv) __real_glGetIntegerv, __wrap_glGetIntegerv;
decltype(SetCursorPos) __real_SetCursorPos, __wrap_SetCursorPos;
decltype(ShowCursor) __real_ShowCursor, __wrap_ShowCursor;
decltype(SetWindowLongPtrA) __real_SetWindowLongPtrA, __wrap_SetWindowLongPtrA;

// The projection matrix is taken at each frame, so a test can read the field of view of every
// frame drawn.
BOOL __wrap_SwapBuffers(HDC hdc) {
  wrapped::forbidden("SwapBuffers");
  std::array<GLdouble, 16> projection{};
  glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
  calls().frames.push_back(projection);
  return __real_SwapBuffers(hdc);
}

// The descriptor is recorded before choose_raises or choose_answer decide the result, so it is
// recorded in every case.
int __wrap_ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* pfd) {
  calls().chosen.push_back(*pfd);
  wrapped::echo("ChoosePixelFormat");
  if (calls().choose_raises) throw toolkit::dll_entry_point_error("ChoosePixelFormat", "gdi32");
  if (calls().choose_answer) return *calls().choose_answer;
  return __real_ChoosePixelFormat(hdc, pfd);
}

BOOL __wrap_SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR* pfd) {
  ++calls().set_pixel_format_calls;
  wrapped::echo("SetPixelFormat");
  return __real_SetPixelFormat(hdc, format, pfd);
}

int __wrap_DescribePixelFormat(HDC hdc, int format, UINT bytes,
                                                                   PIXELFORMATDESCRIPTOR* pfd) {
  // Answers 1 without calling the real function whenever a descriptor was set up.
  if (calls().described) {
    *pfd = *calls().described;
    return 1;
  }
  return __real_DescribePixelFormat(hdc, format, bytes, pfd);
}

// Every call returns the address of the same static int as its handle; no real palette is ever
// made.
HPALETTE __wrap_CreatePalette(const LOGPALETTE* palette) {
  calls().palette_versions.push_back(palette->palVersion);
  const auto* entries = palette->palPalEntry;
  calls().palettes.emplace_back(entries, entries + palette->palNumEntries);
  static int fake_palette;
  return reinterpret_cast<HPALETTE>(&fake_palette);
}

// Returns the palette passed in, not the one it replaced.
HPALETTE __wrap_SelectPalette(HDC, HPALETTE palette, BOOL background) {
  calls().select_palette_background.push_back(background);
  return palette;
}

UINT __wrap_RealizePalette(HDC) {
  ++calls().realize_calls;
  return 0;
}

// No box is shown, and the answer is always IDOK; a null text or caption is recorded as an empty
// string.
int __wrap_MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
  calls().boxes.push_back({text ? text : "", caption ? caption : "", type});
  wrapped::echo("MessageBoxA[" + std::string(text ? text : "") + "][" + std::string(caption ? caption : "") +
                "][" + std::to_string(type) + "]");
  return IDOK;
}

HWND __wrap_GetActiveWindow() {
  if (calls().active_window) return *calls().active_window;
  return __real_GetActiveWindow();
}

// Every query for the maximum texture size is counted, even when the real value is returned; other
// names pass straight through.
void __wrap_glGetIntegerv(GLenum name, GLint* values) {
  if (name == GL_MAX_TEXTURE_SIZE) {
    ++calls().max_texture_size_queries;
    wrapped::echo("glGetIntegerv(GL_MAX_TEXTURE_SIZE)");
    if (calls().max_texture_size) {
      *values = *calls().max_texture_size;
      return;
    }
  }
  __real_glGetIntegerv(name, values);
}

void __real__ZN7toolkit11SavePictureERKNS_10StdPictureESt17basic_string_viewIcSt11char_traitsIcEE(
    const toolkit::StdPicture&, std::string_view);
void __wrap__ZN7toolkit11SavePictureERKNS_10StdPictureESt17basic_string_viewIcSt11char_traitsIcEE(
    const toolkit::StdPicture& picture, std::string_view path) {
  // The call is counted before save_fails can raise, so a failing save is counted too. With
  // saved_file set, its bytes are written to the path instead of the picture.
  ++calls().save_picture_calls;
  if (calls().save_fails) toolkit::raise_error(toolkit::error::path_not_found);
  if (!calls().saved_file) {
    __real__ZN7toolkit11SavePictureERKNS_10StdPictureESt17basic_string_viewIcSt11char_traitsIcEE(picture, path);
    return;
  }
  toolkit::BinaryFile file = toolkit::BinaryFile::Open(path);
  file.PutBytes(std::span<const std::uint8_t>(*calls().saved_file));
  file.Close();
}

BOOL __wrap_SetCursorPos(int x, int y) {
  calls().cursor_moves.push_back({x, y});
  return __real_SetCursorPos(x, y);
}

int __wrap_ShowCursor(BOOL show) {
  if (show) wrapped::forbidden("ShowCursor(TRUE)");
  calls().show_cursor.push_back(show);
  wrapped::echo("ShowCursor(" + std::to_string(show) + ")");
  return __real_ShowCursor(show);
}

LONG_PTR __wrap_SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  // Only writes of the window procedure are checked and recorded; other indexes pass through
  // untouched.
  if (index == GWLP_WNDPROC) {
    wrapped::forbidden("SetWindowLongPtrA(GWLP_WNDPROC)");
    calls().procedure_writes.push_back(value);
    wrapped::echo("SetWindowLongPtrA(GWLP_WNDPROC)");
  }
  return __real_SetWindowLongPtrA(hwnd, index, value);
}

}  // extern "C"
