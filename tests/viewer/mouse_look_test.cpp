// Mouse look: the first move after start, the lag of one event, the margins and the
// centre's rounding, one cursor move in a corner, and the cursor routines of the modules.
#include "toolkit/screen.h"
#include "viewer_fixture.h"

namespace {

using viewer_test::ViewerTest;

class MouseLookTest : public ViewerTest {
 protected:
  // Restores the screen size only when a test resized the form, since 1024 is the default width.
  void TearDown() override {
    if (form->ScaleWidth() != 1024) {
      form->Move(0, 0, toolkit::Screen.Width(), toolkit::Screen.Height());
      toolkit::DoEvents();
    }
  }
  // The handler's own coordinate arguments are not used for the turn, so fixed values serve;
  // IdleTicks is set to 55 so its reset is visible.
  void MoveEvent() {
    form->IdleTicks = 55;
    form->Picture1_MouseMove(0, 0, 1.0f, 2.0f);
  }
  // Puts the real cursor, Fare::CursorPoint and the last mouse position at the centre of 1024 x
  // 768, so the next step has no travel; the cleared records then count only later cursor moves.
  void Centre() {
    SetCursorPos(512, 384);
    Fare::CursorPoint = {512, 384};
    form->LastMouseX = 512;
    form->LastMouseY = 384;
    wrapped::forget_records();
  }
};

// The first step after start, with the cursor at 700, 100, turns by nothing, moves the cursor once
// to the centre and draws one frame.
TEST_F(MouseLookTest, FirstMoveAfterStartTurnsNothingAndCentresTheCursor) {
  SetCursorPos(700, 100);
  wrapped::forget_records();
  MoveEvent();
  EXPECT_EQ(form->AngleX, 0.0f);
  EXPECT_EQ(form->AngleY, 0.0f);
  ASSERT_EQ(wrapped::calls().cursor_moves.size(), 1u);
  EXPECT_EQ(wrapped::calls().cursor_moves[0].x, 512);
  EXPECT_EQ(wrapped::calls().cursor_moves[0].y, 384);
  EXPECT_EQ(form->LastMouseX, 512.0f);
  EXPECT_EQ(form->LastMouseY, 384.0f);
  EXPECT_EQ(Fare::CursorPoint.x, 512);
  EXPECT_EQ(Fare::CursorPoint.y, 384);
  EXPECT_EQ(form->IdleTicks, 0);
  EXPECT_EQ(frames(), 1);
  MoveEvent();  // the next step turns by nothing as well
  EXPECT_EQ(form->AngleX, 0.0f);
  EXPECT_EQ(form->AngleY, 0.0f);
}

// Each event stores the cursor position and turns by the travel stored at the previous event; 16
// pixels right becomes 2 degrees of AngleY and 8 pixels up becomes -1 of AngleX, so 8 pixels make
// one degree.
TEST_F(MouseLookTest, TravelIsTurnedOneEventLate) {
  Centre();
  SetCursorPos(528, 384);
  MoveEvent();
  EXPECT_EQ(form->AngleY, 0.0f);
  EXPECT_EQ(Fare::CursorPoint.x, 528);
  MoveEvent();
  EXPECT_EQ(form->AngleY, 2.0f);
  SetCursorPos(528, 376);  // 8 pixels up
  MoveEvent();
  MoveEvent();
  EXPECT_EQ(form->AngleX, -1.0f);
  EXPECT_EQ(frames(), 4);
  ASSERT_EQ(wrapped::calls().cursor_moves.size(), 2u);  // the test's own two: no re-centring
  EXPECT_EQ(wrapped::calls().cursor_moves[1].y, 376);
}

// x = 3 is inside the left margin: the turn still uses the travel (3 - 20) / 8 = -2.125 on AngleY,
// and then the point, the last position and the cursor all go to the centre.
TEST_F(MouseLookTest, PointInTheMarginIsTurnedThenCentred) {
  form->LastMouseX = 20;
  form->LastMouseY = 300;
  LONG x = 3, y = 300;
  form->opengl_hareket(x, y);
  EXPECT_EQ(form->AngleY, -2.125f);
  EXPECT_EQ(form->AngleX, 0.0f);
  EXPECT_EQ(x, 512);
  EXPECT_EQ(y, 384);
  EXPECT_EQ(form->LastMouseX, 512.0f);
  EXPECT_EQ(form->LastMouseY, 384.0f);
  ASSERT_EQ(wrapped::calls().cursor_moves.size(), 1u);
  EXPECT_EQ(frames(), 1);
}

struct MarginCase {
  std::int32_t x, y;
  bool recentres;
};

class MarginTest : public MouseLookTest, public ::testing::WithParamInterface<MarginCase> {};

// The last position equals the point, so there is no travel and only the re-centring is checked.
TEST_P(MarginTest, RecentresOnlyInsideTheMargins) {
  const MarginCase& c = GetParam();
  form->LastMouseX = static_cast<float>(c.x);
  form->LastMouseY = static_cast<float>(c.y);
  LONG x = c.x, y = c.y;
  form->opengl_hareket(x, y);
  EXPECT_EQ(wrapped::calls().cursor_moves.size(), c.recentres ? 1u : 0u);  // a corner too: once
  EXPECT_EQ(x, c.recentres ? 512 : c.x);
  EXPECT_EQ(y, c.recentres ? 384 : c.y);
  EXPECT_EQ(form->AngleX, 0.0f);
  EXPECT_EQ(form->AngleY, 0.0f);
  EXPECT_EQ(frames(), 1);  // a step without travel still redraws
}

// The margins are 5 pixels wide: x at most 4 or at least 1020, and y at most 4 or at least 764,
// re-centre; a point in a corner re-centres with a single move.
INSTANTIATE_TEST_SUITE_P(
    Screen1024x768, MarginTest,
    ::testing::Values(MarginCase{4, 300, true}, MarginCase{5, 300, false}, MarginCase{1019, 300, false},
                      MarginCase{1020, 300, true}, MarginCase{0, 300, true}, MarginCase{1023, 300, true},
                      MarginCase{500, 4, true}, MarginCase{500, 5, false}, MarginCase{500, 763, false},
                      MarginCase{500, 764, true}, MarginCase{0, 0, true}, MarginCase{1023, 767, true},
                      MarginCase{2, 766, true}));

// The centre is half the width, with halves rounded to even: 1365 gives 682.5, which becomes 682;
// 1023 gives 511.5, which becomes 512; and 1025 gives 512.5, which becomes 512.
TEST_F(MouseLookTest, CentreRoundsHalvesToEven) {
  const double twips = toolkit::Screen.TwipsPerPixelX();
  for (const auto& [width, centre] : {std::pair{1365, 682}, std::pair{1023, 512}, std::pair{1025, 512}}) {
    form->Move(0, 0, width * twips, 768 * twips);
    toolkit::DoEvents();
    ASSERT_EQ(form->ScaleWidth(), width);
    wrapped::forget_records();
    // x = 1 lies inside the left margin, so the cursor is sure to be re-centred.
    LONG x = 1, y = 300;
    form->opengl_hareket(x, y);
    ASSERT_EQ(wrapped::calls().cursor_moves.size(), 1u);
    EXPECT_EQ(wrapped::calls().cursor_moves[0].x, centre) << width;
    EXPECT_EQ(x, centre);
  }
}

// Every one of the six mouse-move handlers runs the same step, whatever it reports.
TEST_F(MouseLookTest, AnyPictureBoxGivesTheSameStep) {
  using Handler = void (*)(TForm1&, std::int16_t, std::int16_t, float, float);
  const Handler handlers[] = {
      [](TForm1& f, std::int16_t b, std::int16_t s, float x, float y) { f.Picture1_MouseMove(b, s, x, y); },
      [](TForm1& f, std::int16_t b, std::int16_t s, float x, float y) { f.Picture2_MouseMove(b, s, x, y); },
      [](TForm1& f, std::int16_t b, std::int16_t s, float x, float y) { f.Foto_Orta_Mesaj_MouseMove(b, s, x, y); },
      [](TForm1& f, std::int16_t b, std::int16_t s, float x, float y) { f.Foto_Dusuk_Mesaj_MouseMove(b, s, x, y); },
      [](TForm1& f, std::int16_t b, std::int16_t s, float x, float y) { f.Foto_Kucuk_MouseMove(b, s, x, y); },
      [](TForm1& f, std::int16_t b, std::int16_t s, float x, float y) { f.Foto_Buyuk_MouseMove(b, s, x, y); }};
  float expected = 0;
  int x = 512;
  Centre();
  // In each round the cursor moves 8 more pixels right; the first call stores the position and the
  // second turns by those 8 pixels, which is one degree, even though the button, shift and
  // coordinate arguments differ between the two calls.
  for (const Handler handler : handlers) {
    x += 8;
    SetCursorPos(x, 384);
    form->IdleTicks = 9;
    handler(*form, 1, 7, 3.0f, 4.0f);  // reads the new position
    handler(*form, 0, 0, 0.0f, 0.0f);  // turns by it
    expected += 1;
    EXPECT_EQ(form->AngleY, expected);
    EXPECT_EQ(form->IdleTicks, 0);
  }
}

TEST_F(MouseLookTest, CursorRoutinesReadAndPlaceTheCursor) {
  Fare::CursorPoint = {1, 2};
  SetCursorPos(321, 123);
  // MouseX and MouseY read the live cursor and leave Fare::CursorPoint as it was.
  EXPECT_EQ(FareÖğren::MouseX(), 321);
  EXPECT_EQ(FareÖğren::MouseY(), 123);
  EXPECT_EQ(Fare::CursorPoint.x, 1);  // untouched
  EXPECT_EQ(Fare::CursorPoint.y, 2);
  Fare::SetMousePosition(40, 50);
  EXPECT_EQ(FareÖğren::MouseX(), 40);
  EXPECT_EQ(FareÖğren::MouseY(), 50);
  // ReadMousePosition copies the live cursor into Fare::CursorPoint.
  Fare::ReadMousePosition();
  EXPECT_EQ(Fare::CursorPoint.x, 40);
  EXPECT_EQ(Fare::CursorPoint.y, 50);

  wrapped::forget_records();
  FareGösterGizle::ShowMouseCursor();
  FareGösterGizle::HideMouseCursor();
  ASSERT_EQ(wrapped::calls().show_cursor.size(), 2u);
  // The recorded ShowCursor arguments are -1 from ShowMouseCursor and FALSE from HideMouseCursor.
  EXPECT_EQ(wrapped::calls().show_cursor[0], -1);
  EXPECT_EQ(wrapped::calls().show_cursor[1], FALSE);
}

}  // namespace
