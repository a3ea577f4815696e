// Icons and cursors of the layer (HICON and HCURSOR are one handle type): their X forms.
#pragma once

#include "platform/x11/api_types.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

namespace tavolin::x11 {

// One icon or cursor: ARGB pixels for _NET_WM_ICON, an X cursor for the pointer.
struct IconRecord {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;  // rows top-down
  Cursor cursor = None;
  bool shared = false;  // a system cursor: DestroyCursor leaves it
};

HICON add_icon_record(IconRecord record);
IconRecord* find_icon_record(HICON handle);
// Drops a record (and frees its X cursor); false for an unknown or shared handle.
bool remove_icon_record(HICON handle);

// The X cursor of a cursor handle (None for an unknown handle).
Cursor x_cursor_of(HCURSOR cursor);

// Width, height and ARGB pixels of an icon, as _NET_WM_ICON carries them; empty if unknown.
std::vector<unsigned long> net_wm_icon_data(HICON icon);

// Sets _NET_WM_ICON of a window from its big and small icons.
void apply_window_icons(Window xid, HICON big_icon, HICON small_icon);

}  // namespace tavolin::x11
