// The recorders behind -Wl,--wrap (see wrapped_calls.h). C++ functions are wrapped by their
// mangled names; each __real_ symbol is the function the wrap replaces.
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
}

void reset() { calls() = Calls{}; }

namespace {

void echo(const std::string& line) {
  if (calls().echo) std::fprintf(stderr, "%s\n", line.c_str());
}

void forbidden(const char* what) {
  if (!calls().forbid_stop_steps) return;
  std::fprintf(stderr, "forbidden call: %s\n", what);
  std::abort();
}

}  // namespace
}  // namespace wrapped

using wrapped::calls;

extern "C" {

BOOL __real__Z11SwapBuffersP5HDC__(HDC hdc);
BOOL __wrap__Z11SwapBuffersP5HDC__(HDC hdc) {
  wrapped::forbidden("SwapBuffers");
  std::array<GLdouble, 16> projection{};
  glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
  calls().frames.push_back(projection);
  return __real__Z11SwapBuffersP5HDC__(hdc);
}

int __real__Z17ChoosePixelFormatP5HDC__PK21PIXELFORMATDESCRIPTOR(HDC, const PIXELFORMATDESCRIPTOR*);
int __wrap__Z17ChoosePixelFormatP5HDC__PK21PIXELFORMATDESCRIPTOR(HDC hdc, const PIXELFORMATDESCRIPTOR* pfd) {
  calls().chosen.push_back(*pfd);
  wrapped::echo("ChoosePixelFormat");
  if (calls().choose_raises) throw toolkit::dll_entry_point_error("ChoosePixelFormat", "gdi32");
  if (calls().choose_answer) return *calls().choose_answer;
  return __real__Z17ChoosePixelFormatP5HDC__PK21PIXELFORMATDESCRIPTOR(hdc, pfd);
}

BOOL __real__Z14SetPixelFormatP5HDC__iPK21PIXELFORMATDESCRIPTOR(HDC, int, const PIXELFORMATDESCRIPTOR*);
BOOL __wrap__Z14SetPixelFormatP5HDC__iPK21PIXELFORMATDESCRIPTOR(HDC hdc, int format, const PIXELFORMATDESCRIPTOR* pfd) {
  ++calls().set_pixel_format_calls;
  wrapped::echo("SetPixelFormat");
  return __real__Z14SetPixelFormatP5HDC__iPK21PIXELFORMATDESCRIPTOR(hdc, format, pfd);
}

int __real__Z19DescribePixelFormatP5HDC__ijP21PIXELFORMATDESCRIPTOR(HDC, int, UINT, PIXELFORMATDESCRIPTOR*);
int __wrap__Z19DescribePixelFormatP5HDC__ijP21PIXELFORMATDESCRIPTOR(HDC hdc, int format, UINT bytes,
                                                                   PIXELFORMATDESCRIPTOR* pfd) {
  if (calls().described) {
    *pfd = *calls().described;
    return 1;
  }
  return __real__Z19DescribePixelFormatP5HDC__ijP21PIXELFORMATDESCRIPTOR(hdc, format, bytes, pfd);
}

HPALETTE __wrap__Z13CreatePalettePK10LOGPALETTE(const LOGPALETTE* palette) {
  calls().palette_versions.push_back(palette->palVersion);
  const auto* entries = palette->palPalEntry;
  calls().palettes.emplace_back(entries, entries + palette->palNumEntries);
  static int fake_palette;
  return reinterpret_cast<HPALETTE>(&fake_palette);
}

HPALETTE __wrap__Z13SelectPaletteP5HDC__P9HGDIOBJ__i(HDC, HPALETTE palette, BOOL background) {
  calls().select_palette_background.push_back(background);
  return palette;
}

UINT __wrap__Z14RealizePaletteP5HDC__(HDC) {
  ++calls().realize_calls;
  return 0;
}

int __wrap__Z11MessageBoxAP6HWND__PKcS2_j(HWND, LPCSTR text, LPCSTR caption, UINT type) {
  calls().boxes.push_back({text ? text : "", caption ? caption : "", type});
  wrapped::echo("MessageBoxA[" + std::string(text ? text : "") + "][" + std::string(caption ? caption : "") +
                "][" + std::to_string(type) + "]");
  return IDOK;
}

HWND __real__Z15GetActiveWindowv();
HWND __wrap__Z15GetActiveWindowv() {
  if (calls().active_window) return *calls().active_window;
  return __real__Z15GetActiveWindowv();
}

void __real_glGetIntegerv(GLenum name, GLint* values);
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
  if (calls().save_fails) toolkit::raise_error(toolkit::error::path_not_found);
  if (!calls().saved_file) {
    __real__ZN7toolkit11SavePictureERKNS_10StdPictureESt17basic_string_viewIcSt11char_traitsIcEE(picture, path);
    return;
  }
  toolkit::BinaryFile file = toolkit::BinaryFile::Open(path);
  file.PutBytes(std::span<const std::uint8_t>(*calls().saved_file));
  file.Close();
}

BOOL __real__Z12SetCursorPosii(int x, int y);
BOOL __wrap__Z12SetCursorPosii(int x, int y) {
  calls().cursor_moves.push_back({x, y});
  return __real__Z12SetCursorPosii(x, y);
}

int __real__Z10ShowCursori(BOOL show);
int __wrap__Z10ShowCursori(BOOL show) {
  if (show) wrapped::forbidden("ShowCursor(TRUE)");
  calls().show_cursor.push_back(show);
  wrapped::echo("ShowCursor(" + std::to_string(show) + ")");
  return __real__Z10ShowCursori(show);
}

LONG_PTR __real__Z17SetWindowLongPtrAP6HWND__il(HWND, int, LONG_PTR);
LONG_PTR __wrap__Z17SetWindowLongPtrAP6HWND__il(HWND hwnd, int index, LONG_PTR value) {
  if (index == GWLP_WNDPROC) {
    wrapped::forbidden("SetWindowLongPtrA(GWLP_WNDPROC)");
    calls().procedure_writes.push_back(value);
    wrapped::echo("SetWindowLongPtrA(GWLP_WNDPROC)");
  }
  return __real__Z17SetWindowLongPtrAP6HWND__il(hwnd, index, value);
}

}  // extern "C"
