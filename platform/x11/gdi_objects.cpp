// The GDI object table: one map from handle value to object, handles counted upwards from a
// base above the small values Windows gives special meanings (system-colour brushes).
#include "platform/x11/gdi_objects.h"

#include "platform/x11/display.h"
#include "platform/x11/never_destroyed.h"

#include <unordered_map>

namespace tavolin::x11 {
namespace {

struct Entry {
  GdiObject object;
  bool stock;
};

class GdiTable {
 public:
  GdiTable() { display(); }  // its fonts and pictures need the connection
  HGDIOBJ add(GdiObject object, bool stock) {
    const std::uintptr_t value = next_++;
    entries_.emplace(value, Entry{std::move(object), stock});
    return reinterpret_cast<HGDIOBJ>(value);
  }
  Entry* find(HGDIOBJ handle) {
    const auto found = entries_.find(reinterpret_cast<std::uintptr_t>(handle));
    return found == entries_.end() ? nullptr : &found->second;
  }
  void erase(HGDIOBJ handle) { entries_.erase(reinterpret_cast<std::uintptr_t>(handle)); }

 private:
  std::uintptr_t next_ = 0x10000;
  std::unordered_map<std::uintptr_t, Entry> entries_;
};

GdiTable& table() {
  static NeverDestroyed<GdiTable> instance;
  return instance.get();
}

}  // namespace

void XftFontDeleter::operator()(XftFont* font) const { XftFontClose(display(), font); }

HGDIOBJ add_gdi_object(GdiObject object) { return table().add(std::move(object), false); }

HGDIOBJ add_stock_object(GdiObject object) { return table().add(std::move(object), true); }

GdiObject* find_gdi_object(HGDIOBJ handle) {
  Entry* entry = table().find(handle);
  return entry == nullptr ? nullptr : &entry->object;
}

bool delete_gdi_object(HGDIOBJ handle) {
  const Entry* entry = table().find(handle);
  if (entry == nullptr) return false;
  if (!entry->stock) table().erase(handle);
  return true;
}

}  // namespace tavolin::x11
