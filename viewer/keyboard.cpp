// Form1's keyboard commands: key_isle sets the idle count back to 0 and runs the one
// command of the key code (the table below); the help picture, the end, the field of view,
// the model scale, the turns and the lighting presets.
#include "viewer/arithmetic.h"
#include "viewer/form1.h"

namespace {

using namespace viewer_arithmetic;

// The eye is held within these by Page Down and Page Up.
constexpr float kEyeLimit = 4500;

}  // namespace

void TForm1::key_isle(std::int16_t& KeyCode) {
  IdleTicks = 0;
  switch (KeyCode) {
    case VK_F1: ShowHelpPicture(); break;
    case VK_ESCAPE: EscapeKey(); break;
    case VK_F9: HideHelpPicture(); break;
    case VK_F10: OrderlyStop();
    case VK_F2: WidestView(); break;
    case VK_NEXT: WidenView(); break;     // Page Down
    case VK_PRIOR: NarrowView(); break;   // Page Up
    case VK_HOME: EnlargeModel(); break;
    case VK_END: ShrinkModel(); break;
    case VK_DOWN: TurnAboutX(+1); break;
    case VK_UP: TurnAboutX(-1); break;
    case VK_RIGHT: TurnAboutY(+1); break;
    case VK_LEFT: TurnAboutY(-1); break;
    case VK_F3: case VK_F4: case VK_F5: case VK_F6: case VK_F7: case VK_F8:
      ApplyLightingPreset(KeyCode);
      break;
    default: break;  // no command: only the idle count went back to 0
  }
}

// Centred on the form, its outer size 650 x 290; the halves are handed over unrounded.
void TForm1::ShowHelpPicture() {
  const double W = ScaleWidth();
  const double H = ScaleHeight();
  Picture2.Left(static_cast<float>(W / 2 - 325));
  Picture2.Top(static_cast<float>(H / 2 - 145));
  Picture2.Width(650);
  Picture2.Height(290);
  Picture2.Visible(true);
}

// The part the help picture covered is repainted by Picture1's paint event.
void TForm1::HideHelpPicture() { Picture2.Visible(false); }

void TForm1::EscapeKey() {
  if (Picture2.Visible()) {
    OrderlyStop();
  } else {
    ShowHelpPicture();
  }
}

void TForm1::WidestView() {
  FieldOfView = kWidestView;
  ModelScale = kSmallestScale;
  RedrawWithProjection();
}

void TForm1::WidenView() {
  for (float* eye : {&EyeX, &EyeY, &EyeZ}) {
    if (*eye >= kEyeLimit) *eye = kEyeLimit;
  }
  FieldOfView = AtMostWidest(FieldOfView + 3);
  RedrawWithProjection();
}

void TForm1::NarrowView() {
  for (float* eye : {&EyeX, &EyeY, &EyeZ}) {
    if (*eye <= -kEyeLimit) *eye = -kEyeLimit;
  }
  FieldOfView = AtLeastNarrowest(FieldOfView - 3);
  RedrawWithProjection();
}

void TForm1::EnlargeModel() {
  ModelScale = Multiplied(ModelScale, 1.1);
  if (ModelScale > kLargestScale) ModelScale = kLargestScale;
  RedrawFromList();
}

void TForm1::ShrinkModel() {
  ModelScale = Multiplied(ModelScale, 0.9);
  if (ModelScale < kSmallestScale) ModelScale = kSmallestScale;
  RedrawFromList();
}

void TForm1::TurnAboutX(double degrees) {
  AngleX = Added(AngleX, degrees);
  RedrawFromList();
}

void TForm1::TurnAboutY(double degrees) {
  AngleY = Added(AngleY, degrees);
  RedrawFromList();
}
