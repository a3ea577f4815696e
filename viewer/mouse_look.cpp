// Form1's mouse look: every mouse move over one of the six picture boxes runs one look step
// on the cursor point the previous step read, turning the view by 1/8 degree per pixel of
// travel and putting the cursor back at the screen's centre near an edge.
#include "toolkit/runtime_error.h"
#include "toolkit/val.h"
#include "viewer/arithmetic.h"
#include "viewer/fare.h"
#include "viewer/form1.h"

namespace {

constexpr double kPixelsPerDegree = 8;
constexpr double kEdgeMargin = 5;

}  // namespace

void TForm1::opengl_hareket(LONG& X, LONG& Y) {
  using viewer_arithmetic::Added;
  AngleY = Added(AngleY, (static_cast<double>(X) - LastMouseX) / kPixelsPerDegree);
  AngleX = Added(AngleX, (static_cast<double>(Y) - LastMouseY) / kPixelsPerDegree);

  // Both coordinates go to the centre, even when only one was near an edge.
  const auto recentre = [&] {
    const std::int32_t Cx = toolkit::CLng(ScaleWidth() / 2);
    const std::int32_t Cy = toolkit::CLng(ScaleHeight() / 2);
    SetCursorPos(Cx, Cy);
    X = Cx;
    Y = Cy;
  };
  if (X < kEdgeMargin || X > ScaleWidth() - kEdgeMargin) recentre();
  if (Y < kEdgeMargin || Y > ScaleHeight() - kEdgeMargin) recentre();

  LastMouseX = static_cast<float>(X);
  LastMouseY = static_cast<float>(Y);
  RedrawFromList();
  Fare::ReadMousePosition();
}

namespace {

// One mouse-move event: a look step on Fare::CursorPoint, then the idle count back to 0.
// A failure ends the step; the event goes on with its next statement.
void MouseMoveEvent(TForm1& form) {
  toolkit::resume_next([&] { form.opengl_hareket(Fare::CursorPoint.x, Fare::CursorPoint.y); });
  toolkit::resume_next([&] { form.IdleTicks = 0; });
}

}  // namespace

// The event's own button, shift state and coordinates are not used.
void TForm1::Picture1_MouseMove(std::int16_t, std::int16_t, float, float) { MouseMoveEvent(*this); }
void TForm1::Picture2_MouseMove(std::int16_t, std::int16_t, float, float) { MouseMoveEvent(*this); }
void TForm1::Foto_Orta_Mesaj_MouseMove(std::int16_t, std::int16_t, float, float) { MouseMoveEvent(*this); }
void TForm1::Foto_Dusuk_Mesaj_MouseMove(std::int16_t, std::int16_t, float, float) { MouseMoveEvent(*this); }
void TForm1::Foto_Kucuk_MouseMove(std::int16_t, std::int16_t, float, float) { MouseMoveEvent(*this); }
void TForm1::Foto_Buyuk_MouseMove(std::int16_t, std::int16_t, float, float) { MouseMoveEvent(*this); }
