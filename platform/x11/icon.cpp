// Icons (CreateIcon, DestroyIcon) and the one table that holds icons and cursors alike; a
// window's big and small icons become its _NET_WM_ICON (width, height, ARGB rows, each image in
// turn).
#include "platform/x11/api_user32.h"
#include "platform/x11/display.h"
#include "platform/x11/icon_table.h"
#include "platform/x11/never_destroyed.h"

#include <X11/Xatom.h>

#include <map>

namespace tavolin::x11 {
namespace {

// Maps handle values to records; next_handle only grows, so the value of a destroyed handle is not
// handed out again by this counter.
struct IconTable {
  std::map<std::uintptr_t, IconRecord> records;
  std::uintptr_t next_handle = 0x10000;
};

IconTable& icon_table() {
  static NeverDestroyed<IconTable> table;
  return table.get();
}

// Rows of Windows bitmaps for icons and cursors are padded to 16 bits.
std::size_t row_bytes(int width, int bits_per_pixel) {
  // Example: width 5 at 24 bits is 120 bits, and (120 + 15) / 16 * 2 = 16 bytes a row; the 1-bit
  // mask of the same width takes 2 bytes.
  return static_cast<std::size_t>((width * bits_per_pixel + 15) / 16 * 2);
}

// The leftmost pixel is the high bit: x = 10 reads byte 1 of the row, bit 5.
bool mask_bit(const BYTE* mask, std::size_t stride, int x, int y) {
  const BYTE byte = mask[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x / 8)];
  return ((byte >> (7 - x % 8)) & 1) != 0;
}

}  // namespace

HICON add_icon_record(IconRecord record) {
  IconTable& table = icon_table();
  const std::uintptr_t handle = table.next_handle;
  table.next_handle += 16;
  table.records.emplace(handle, std::move(record));
  return reinterpret_cast<HICON>(handle);
}

IconRecord* find_icon_record(HICON handle) {
  auto& records = icon_table().records;
  const auto found = records.find(reinterpret_cast<std::uintptr_t>(handle));
  return found != records.end() ? &found->second : nullptr;
}

bool remove_icon_record(HICON handle) {
  const IconRecord* const record = find_icon_record(handle);
  // A shared system cursor stays in the table; any X cursor is freed before the record goes.
  if (record == nullptr || record->shared) return false;
  if (record->cursor != None) XFreeCursor(display(), record->cursor);
  icon_table().records.erase(reinterpret_cast<std::uintptr_t>(handle));
  return true;
}

std::vector<unsigned long> net_wm_icon_data(HICON icon) {
  const IconRecord* const record = find_icon_record(icon);
  // Unknown handles and records without pixels give no data, so apply_window_icons leaves that
  // image out.
  if (record == nullptr || record->argb.empty()) return {};
  std::vector<unsigned long> data;
  data.reserve(record->argb.size() + 2);
  data.push_back(static_cast<unsigned long>(record->width));
  data.push_back(static_cast<unsigned long>(record->height));
  for (const std::uint32_t pixel : record->argb) data.push_back(pixel);
  return data;
}

// The big icon's block comes first, then the small one's; when neither has pixels the property is
// removed rather than keeping an earlier icon.
void apply_window_icons(Window xid, HICON big_icon, HICON small_icon) {
  std::vector<unsigned long> data = net_wm_icon_data(big_icon);
  const std::vector<unsigned long> small = net_wm_icon_data(small_icon);
  data.insert(data.end(), small.begin(), small.end());
  ErrorTrap trap;
  if (data.empty()) {
    XDeleteProperty(display(), xid, atom("_NET_WM_ICON"));
    return;
  }
  // Format-32 property data travels as an array of long.
  XChangeProperty(display(), xid, atom("_NET_WM_ICON"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
}

}  // namespace tavolin::x11

using namespace tavolin::x11;

// The colour plane is 32-bit BGRA (or 24-bit BGR) rows, top-down; the mask marks transparent
// pixels with 1. A colour plane that carries alpha uses it; otherwise the mask decides.
HICON CreateIcon(HINSTANCE, int width, int height, BYTE planes, BYTE bitsPixel, const BYTE* andBits,
                 const BYTE* xorBits) {
  // Sizes up to 1024 in each direction, one plane and a colour plane are required; andBits may be
  // null, which leaves every pixel opaque.
  if (width <= 0 || height <= 0 || width > 1024 || height > 1024 || planes != 1 || xorBits == nullptr) return nullptr;
  if (bitsPixel != 32 && bitsPixel != 24) return nullptr;
  const std::size_t stride = row_bytes(width, bitsPixel);
  const std::size_t mask_stride = row_bytes(width, 1);
  const std::size_t bytes_per_pixel = bitsPixel / 8u;
  bool has_alpha = false;
  // Any nonzero alpha byte in a 32-bit plane means the plane carries alpha for every pixel; an
  // all-zero alpha channel falls back to the mask.
  if (bitsPixel == 32) {
    for (int y = 0; y < height && !has_alpha; ++y)
      for (int x = 0; x < width && !has_alpha; ++x)
        has_alpha = xorBits[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4 + 3] != 0;
  }
  IconRecord record;
  record.width = width;
  record.height = height;
  record.argb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const BYTE* const pixel = xorBits + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * bytes_per_pixel;
      std::uint32_t alpha = 255;
      if (has_alpha)
        alpha = pixel[3];
      else if (andBits != nullptr && mask_bit(andBits, mask_stride, x, y))
        alpha = 0;
      // BGR(A) bytes become one ARGB value: bytes 10, 20, 30 with no alpha anywhere and a clear
      // mask bit give 0xFF1E140A.
      record.argb.push_back((alpha << 24) | (std::uint32_t{pixel[2]} << 16) | (std::uint32_t{pixel[1]} << 8) | pixel[0]);
    }
  }
  return add_icon_record(std::move(record));
}

// FALSE for an unknown handle or a shared system cursor.
BOOL DestroyIcon(HICON icon) { return remove_icon_record(icon) ? TRUE : FALSE; }
