// The cursor modules: Fare (the cursor point of mouse look, reading and placing the cursor),
// FareÖğren (readers of the cursor's x and y) and FareGösterGizle (hiding and showing it).
#pragma once

#include "platform/win32.h"

#include <cstdint>

namespace Fare {

// The cursor position with which the last mouse-look step ended, in screen pixels.
inline POINT CursorPoint = {0, 0};

// GetCursorPos into CursorPoint.
void ReadMousePosition();
// SetCursorPos(x, y).
void SetMousePosition(std::int32_t x, std::int32_t y);

}  // namespace Fare

namespace FareÖğren {

// Each reads the cursor anew into the module's own point and returns its x or y.
std::int32_t MouseX();
std::int32_t MouseY();

}  // namespace FareÖğren

namespace FareGösterGizle {

void HideMouseCursor();  // ShowCursor(FALSE)
void ShowMouseCursor();  // ShowCursor(-1)

}  // namespace FareGösterGizle
