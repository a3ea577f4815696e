// Small owners of GDI state for the toolkit's own drawing: a solid brush that is deleted
// when it goes, and an object selected into a device context for one scope.
#pragma once

#include "platform/win32.h"

namespace toolkit::detail {

class SolidBrush {
 public:
  explicit SolidBrush(COLORREF color) : brush_(CreateSolidBrush(color)) {}
  ~SolidBrush() {
    if (brush_ != nullptr) DeleteObject(brush_);
  }
  SolidBrush(const SolidBrush&) = delete;
  SolidBrush& operator=(const SolidBrush&) = delete;
  HBRUSH get() const { return brush_; }

 private:
  HBRUSH brush_;
};

class ScopedSelection {
 public:
  ScopedSelection(HDC hdc, HGDIOBJ object)
      : hdc_(hdc), previous_(static_cast<HGDIOBJ>(SelectObject(hdc, object))) {}
  ~ScopedSelection() {
    if (previous_ != nullptr) SelectObject(hdc_, previous_);
  }
  ScopedSelection(const ScopedSelection&) = delete;
  ScopedSelection& operator=(const ScopedSelection&) = delete;

 private:
  HDC hdc_;
  HGDIOBJ previous_;
};

}  // namespace toolkit::detail
