// Form1's wheel zoom: each wheel message (caught by GLinicializace's hook on Picture1)
// narrows or widens the field of view by 4 degrees within 60 to 120, then redraws.
#include "viewer/arithmetic.h"
#include "viewer/form1.h"

void TForm1::scroll_move(std::int32_t wParam) {
  using namespace viewer_arithmetic;
  if (wParam < 0) {
    // The wheel turned towards the user: wider.
    FieldOfView = AtMostWidest(FieldOfView + 4);
  } else {
    // Away from the user, or a delta of 0: narrower.
    FieldOfView = AtLeastNarrowest(FieldOfView - 4);
  }
  RedrawWithProjection();
}
