// The platform, OpenGL and toolkit calls the viewer makes that its tests must see or steer.
// The test binary is linked with -Wl,--wrap for each of them (CMakeLists.txt), so the
// viewer's own code calls these recorders, which hand on to the real function unless a
// test has set an answer of its own.
#pragma once

#include "platform/opengl.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wrapped {

struct MessageBoxCall {
  std::string text;
  std::string caption;
  UINT type;
};

struct Calls {
  // SwapBuffers: one entry per presented frame, with the projection matrix in force.
  std::vector<std::array<GLdouble, 16>> frames;

  // ChoosePixelFormat / SetPixelFormat.
  std::vector<PIXELFORMATDESCRIPTOR> chosen;
  std::optional<int> choose_answer;  // else the real answer
  bool choose_raises = false;        // ChoosePixelFormat throws run-time error 453
  int set_pixel_format_calls = 0;

  // DescribePixelFormat / CreatePalette / SelectPalette / RealizePalette.
  std::optional<PIXELFORMATDESCRIPTOR> described;  // else the real answer
  std::vector<std::vector<PALETTEENTRY>> palettes;
  std::vector<WORD> palette_versions;
  std::vector<BOOL> select_palette_background;
  int realize_calls = 0;

  // MessageBoxA: recorded and answered IDOK at once (no dialog).
  std::vector<MessageBoxCall> boxes;

  std::optional<HWND> active_window;        // GetActiveWindow's answer
  std::optional<GLint> max_texture_size;    // glGetIntegerv(GL_MAX_TEXTURE_SIZE)
  int max_texture_size_queries = 0;

  // SavePicture: when set, the saved file holds these bytes instead of the picture.
  std::optional<std::vector<std::uint8_t>> saved_file;
  bool save_fails = false;  // SavePicture raises error 76
  int save_picture_calls = 0;

  std::vector<POINT> cursor_moves;  // SetCursorPos
  std::vector<BOOL> show_cursor;    // ShowCursor
  std::vector<LONG_PTR> procedure_writes;  // SetWindowLongPtrA(GWLP_WNDPROC)

  // For death tests: every recorded call is also written to stderr, one line each.
  bool echo = false;
  // For death tests: a frame, a cursor show or a window-procedure write aborts the process.
  bool forbid_stop_steps = false;
};

Calls& calls();

// Forgets what was recorded; answers set by tests stay.
void forget_records();
// Forgets records and answers.
void reset();

}  // namespace wrapped
