// The mouse cursor: the program's display count (ShowCursor; hidden below 0 through XFixes),
// its place on the screen (GetCursorPos, SetCursorPos), and cursor shapes (LoadCursorA,
// CreateCursor from Windows' two monochrome planes, SetCursor, DestroyCursor).
#include "platform/x11/api_user32.h"
#include "platform/x11/icon_table.h"
#include "platform/x11/window_table.h"
#include "platform/x11/never_destroyed.h"

#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <map>
#include <vector>

namespace tavolin::x11 {
namespace {

// Reached only through cursor_state(). display_count starts at 0, so the cursor shows until
// ShowCursor(FALSE) has been called more often than ShowCursor(TRUE).
struct CursorState {
  int display_count = 0;
  bool xfixes_checked = false;
  bool xfixes = false;
  HCURSOR current = nullptr;
  Cursor blank = None;
  std::map<std::uintptr_t, HCURSOR> system_cursors;  // by resource id
};

CursorState& cursor_state() {
  static NeverDestroyed<CursorState> state;
  return state.get();
}

// Queries the server once and caches the answer, a failed query included, so later calls make no
// requests.
bool xfixes_available() {
  CursorState& state = cursor_state();
  if (!state.xfixes_checked) {
    state.xfixes_checked = true;
    int event_base = 0;
    int error_base = 0;
    // The client's requested version goes in and the server's comes back. The answer counts only
    // from major version 4, where XFixesHideCursor and XFixesShowCursor exist.
    int major = 4;
    int minor = 0;
    state.xfixes = XFixesQueryExtension(display(), &event_base, &error_base) &&
                   XFixesQueryVersion(display(), &major, &minor) && major >= 4;
  }
  return state.xfixes;
}

unsigned font_shape_of(std::uintptr_t resource) {
  switch (resource) {
    case 32513: return XC_xterm;      // IDC_IBEAM
    case 32514: return XC_watch;      // IDC_WAIT
    case 32515: return XC_crosshair;  // IDC_CROSS
    case 32649: return XC_hand2;      // IDC_HAND
    default: return XC_left_ptr;      // IDC_ARROW and the rest
  }
}

// X bitmap data: rows padded to bytes, least significant bit first.
std::vector<char> x_bitmap(int width, int height, auto&& bit) {
  // Rows are padded to whole bytes: width 20 gives 3 bytes a row. Bit x of a row sits in byte x/8
  // at position x%8, so x = 10 sets bit 2 of byte 1.
  const std::size_t stride = static_cast<std::size_t>((width + 7) / 8);
  std::vector<char> data(stride * static_cast<std::size_t>(height), 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (bit(x, y)) data[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x / 8)] |= static_cast<char>(1 << (x % 8));
  return data;
}

// The empty shape that SetCursor(NULL) shows.
Cursor blank_cursor() {
  CursorState& state = cursor_state();
  // Made on first use and kept. The 1x1 bitmap is all zero and serves as both source and mask, so
  // no pixel of the cursor is drawn.
  if (state.blank == None) {
    const char empty = 0;
    const Pixmap bitmap = XCreateBitmapFromData(display(), root_window(), &empty, 1, 1);
    XColor black{};
    state.blank = XCreatePixmapCursor(display(), bitmap, bitmap, &black, &black, 0, 0);
    // The server keeps the cursor after its pixmap is freed, so the bitmap is needed only for the
    // creation call.
    XFreePixmap(display(), bitmap);
  }
  return state.blank;
}

}  // namespace

Cursor x_cursor_of(HCURSOR cursor) {
  const IconRecord* const record = find_icon_record(cursor);
  // None for a handle with no icon record.
  return record != nullptr ? record->cursor : None;
}

}  // namespace tavolin::x11

using namespace tavolin::x11;

int ShowCursor(BOOL show) {
  CursorState& state = cursor_state();
  const int before = state.display_count;
  state.display_count += show ? 1 : -1;
  const bool was_hidden = before < 0;
  const bool hidden = state.display_count < 0;
  // Only a crossing between 0 and -1 reaches the server: 0 to -1 hides, -1 to -2 and 1 to 0 send
  // nothing, and -1 to 0 shows. Without XFixes the count still moves and is returned, but the
  // cursor stays as it is.
  if (was_hidden != hidden && xfixes_available()) {
    // Hides the cursor on the whole screen, our windows included, while this client wishes.
    if (hidden)
      XFixesHideCursor(display(), root_window());
    else
      XFixesShowCursor(display(), root_window());
    XFlush(display());
  }
  return state.display_count;
}

BOOL GetCursorPos(LPPOINT point) {
  if (point == nullptr) return FALSE;
  Window root = 0;
  Window child = 0;
  int root_x = 0;
  int root_y = 0;
  int x = 0;
  int y = 0;
  unsigned mask = 0;
  // XQueryPointer answers False when the pointer is on another screen than the root window's, and
  // then *point is left untouched. Root coordinates give the position in screen pixels.
  if (!XQueryPointer(display(), root_window(), &root, &child, &root_x, &root_y, &x, &y, &mask)) return FALSE;
  *point = POINT{root_x, root_y};
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  // With no source window the pointer moves to (x, y) from the root's origin wherever it was. The
  // result is not checked, so any coordinates return TRUE.
  XWarpPointer(display(), None, root_window(), 0, 0, 0, 0, x, y);
  XFlush(display());
  return TRUE;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  const auto resource = reinterpret_cast<std::uintptr_t>(name);
  // Only system cursors are served: no module instance, and a name that is an integer resource id
  // below 0x10000. String names and module cursors give null.
  if (instance != nullptr || resource == 0 || resource >= 0x10000) return nullptr;
  auto& cached = cursor_state().system_cursors;
  const auto found = cached.find(resource);
  // Each id is made once, and later loads of it return the same handle.
  if (found != cached.end()) return found->second;
  IconRecord record;
  record.cursor = XCreateFontCursor(display(), font_shape_of(resource));
  record.shared = true;
  const HCURSOR handle = add_icon_record(std::move(record));
  cached.emplace(resource, handle);
  return handle;
}

// Windows' planes, rows padded to 16 bits: AND 1 / XOR 0 is transparent, AND 0 is black (XOR 0)
// or white (XOR 1), AND 1 / XOR 1 (inverted screen) shows black. All transparent: a blank cursor.
HCURSOR CreateCursor(HINSTANCE, int xHotSpot, int yHotSpot, int width, int height, const void* andPlane,
                     const void* xorPlane) {
  if (width <= 0 || height <= 0 || width > 256 || height > 256 || andPlane == nullptr || xorPlane == nullptr) return nullptr;
  const auto* const and_bits = static_cast<const BYTE*>(andPlane);
  const auto* const xor_bits = static_cast<const BYTE*>(xorPlane);
  // Windows rows are padded to 16 bits and read most significant bit first. Width 20 gives a
  // 4-byte stride, and x = 10 is bit 5 of byte 1.
  const std::size_t stride = static_cast<std::size_t>((width + 15) / 16 * 2);
  auto plane_bit = [stride](const BYTE* plane, int x, int y) {
    return ((plane[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1) != 0;
  };
  // The source is set only for white (AND 0, XOR 1). The mask is set for every pixel except
  // transparent ones (AND 1, XOR 0), so mask-only pixels, such as AND 1 with XOR 1, take the
  // background colour black.
  const std::vector<char> source = x_bitmap(width, height, [&](int x, int y) {
    return plane_bit(xor_bits, x, y) && !plane_bit(and_bits, x, y);
  });
  const std::vector<char> mask = x_bitmap(width, height, [&](int x, int y) {
    return !plane_bit(and_bits, x, y) || plane_bit(xor_bits, x, y);
  });
  Display* const dpy = display();
  const auto w = static_cast<unsigned>(width);
  const auto h = static_cast<unsigned>(height);
  const Pixmap source_pixmap = XCreateBitmapFromData(dpy, root_window(), source.data(), w, h);
  const Pixmap mask_pixmap = XCreateBitmapFromData(dpy, root_window(), mask.data(), w, h);
  XColor white{};
  white.red = white.green = white.blue = 0xFFFF;
  white.flags = DoRed | DoGreen | DoBlue;
  XColor black{};
  black.flags = DoRed | DoGreen | DoBlue;
  IconRecord record;
  record.width = width;
  record.height = height;
  // The hot spot is clamped into the cursor, so (40, -3) on a 32x32 cursor becomes (31, 0).
  record.cursor = XCreatePixmapCursor(dpy, source_pixmap, mask_pixmap, &white, &black,
                                      static_cast<unsigned>(std::clamp(xHotSpot, 0, width - 1)),
                                      static_cast<unsigned>(std::clamp(yHotSpot, 0, height - 1)));
  XFreePixmap(dpy, source_pixmap);
  XFreePixmap(dpy, mask_pixmap);
  return add_icon_record(std::move(record));
}

// The shape shows over every window of ours whose class names no cursor of its own.
HCURSOR SetCursor(HCURSOR cursor) {
  CursorState& state = cursor_state();
  const HCURSOR previous = state.current;
  state.current = cursor;
  // A null handle shows the blank shape. An unknown handle gives None, which undefines each
  // window's cursor so its parent's applies.
  const Cursor shape = cursor != nullptr ? x_cursor_of(cursor) : blank_cursor();
  for (const Window xid : all_windows()) {
    const WindowRecord* const record = find_window(xid);
    if (record == nullptr || record->cursor != nullptr) continue;
    if (shape != None)
      XDefineCursor(display(), xid, shape);
    else
      XUndefineCursor(display(), xid);
  }
  return previous;
}

BOOL DestroyCursor(HCURSOR cursor) {
  // Clearing current keeps SetCursor from returning this handle as the previous cursor.
  if (cursor_state().current == cursor) cursor_state().current = nullptr;
  return remove_icon_record(cursor) ? TRUE : FALSE;
}
