// The cursor routines of the modules Fare, FareÖğren and FareGösterGizle. Only
// ReadMousePosition is called by a flow of the viewer (at the end of every look step).
#include "viewer/fare.h"

namespace Fare {

void ReadMousePosition() { GetCursorPos(&CursorPoint); }

void SetMousePosition(std::int32_t x, std::int32_t y) { SetCursorPos(x, y); }

}  // namespace Fare

namespace FareÖğren {
namespace {
POINT Point = {0, 0};  // the module's own point, apart from Fare::CursorPoint
}  // namespace

std::int32_t MouseX() {
  GetCursorPos(&Point);
  return Point.x;
}

std::int32_t MouseY() {
  GetCursorPos(&Point);
  return Point.y;
}

}  // namespace FareÖğren

namespace FareGösterGizle {

void HideMouseCursor() { ShowCursor(FALSE); }

// True as the system stores it: -1.
void ShowMouseCursor() { ShowCursor(-1); }

}  // namespace FareGösterGizle
