// The wheel hook on Picture1 and scroll_move: steps of 4 degrees within 60 to 120 by the
// sign of wParam, two frames each, every message handed on with the previous procedure's
// answer returned, and the hook's removal.
#include "viewer/glinicializace.h"
#include "viewer_fixture.h"

namespace {

using viewer_test::ViewerTest;

// Puts the signed delta in the high word, as its 16-bit two's complement, and the key flags in the
// low word. For example, -120 becomes 0xFF88 << 16.
WPARAM Wheel(int delta, WORD key_state = 0) {
  return static_cast<WPARAM>((static_cast<DWORD>(static_cast<WORD>(static_cast<short>(delta))) << 16) | key_state);
}

struct WheelCase {
  const char* name;
  std::int32_t before;
  WPARAM wparam;
  std::int32_t after;
};

class WheelTest : public ViewerTest, public ::testing::WithParamInterface<WheelCase> {
 protected:
  LRESULT Send(UINT message, WPARAM wparam, LPARAM lparam = 0) {
    return SendMessageA(form->Picture1.hWnd(), message, wparam, lparam);
  }
};

// IdleTicks is set to 42 beforehand to show that a wheel message leaves it alone.
TEST_P(WheelTest, StepsFourDegreesWithinTheLimits) {
  const WheelCase& c = GetParam();
  form->FieldOfView = c.before;
  form->IdleTicks = 42;
  Send(WM_MOUSEWHEEL, c.wparam, MAKELPARAM(500, 300));
  EXPECT_EQ(form->FieldOfView, c.after);
  EXPECT_EQ(frames(), 2);  // also at a limit
  EXPECT_EQ(form->IdleTicks, 42);
}

// As these cases expect, a negative delta widens the view by 4, and any other delta, including 0
// and a fraction of a notch, narrows it by 4. A single message moves one step whatever its size,
// the key state does not count, and the result is clamped to 60–120.
INSTANTIATE_TEST_SUITE_P(
    Messages, WheelTest,
    ::testing::Values(WheelCase{"towards_user", 100, Wheel(-120), 104}, WheelCase{"away", 100, Wheel(120), 96},
                      WheelCase{"towards_at_118", 118, Wheel(-120), 120},
                      WheelCase{"towards_at_120", 120, Wheel(-120), 120},
                      WheelCase{"away_at_62", 62, Wheel(120), 60}, WheelCase{"away_at_60", 60, Wheel(120), 60},
                      WheelCase{"two_notches_once", 100, Wheel(-240), 104},
                      WheelCase{"fraction_of_a_notch", 100, Wheel(30), 96},
                      WheelCase{"zero_wparam", 100, 0, 96},
                      WheelCase{"key_state_ignored", 100, Wheel(-120, MK_SHIFT | MK_CONTROL), 104},
                      WheelCase{"key_state_ignored_away", 100, Wheel(120, MK_LBUTTON), 96}),
    [](const auto& info) { return std::string(info.param.name); });

// 15 steps of 4 cover the whole range: 60 + 15 × 4 = 120, and back again.
TEST_F(WheelTest, FifteenMessagesGoFromOneLimitToTheOther) {
  form->FieldOfView = 60;
  for (int i = 0; i < 15; ++i) Send(WM_MOUSEWHEEL, Wheel(-120));
  EXPECT_EQ(form->FieldOfView, 120);
  for (int i = 0; i < 15; ++i) Send(WM_MOUSEWHEEL, Wheel(120));
  EXPECT_EQ(form->FieldOfView, 60);
}

// A stand-in for the procedure the hook replaced: records what reaches it and answers 4711.
struct Received {
  UINT message = 0;
  WPARAM wparam = 0;
  LPARAM lparam = 0;
  std::int32_t view_when_received = 0;
  int count = 0;
};
// This is global, because a window procedure has no object to write to.
Received received;

LRESULT CALLBACK StandIn(HWND, UINT message, WPARAM wparam, LPARAM lparam) {
  // count is read before the assignment replaces it, so each message adds one.
  received = {message, wparam, lparam, Form1().FieldOfView, received.count + 1};
  return 4711;
}

// The procedure that the hook calls next is swapped out, so the test sees what is handed on. saved
// is put back at the end, so later tests reach the real procedure.
TEST_F(WheelTest, EveryMessageIsHandedOnAndItsAnswerReturned) {
  const WNDPROC saved = GLinicializace::PreviousWheelProc;
  ASSERT_NE(saved, nullptr);
  ASSERT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(form->Picture1.hWnd(), GWLP_WNDPROC)),
            &GLinicializace::WheelWindowProc);
  GLinicializace::PreviousWheelProc = &StandIn;
  received = {};

  form->FieldOfView = 100;
  EXPECT_EQ(Send(WM_MOUSEWHEEL, Wheel(-120), 77), 4711);
  EXPECT_EQ(received.message, WM_MOUSEWHEEL);
  EXPECT_EQ(received.wparam, Wheel(-120));
  EXPECT_EQ(received.lparam, 77);
  EXPECT_EQ(received.view_when_received, 104);  // the zoom came first

  // The records are cleared here, so the zero frames below cover only the message that is not a
  // wheel message.
  wrapped::forget_records();
  EXPECT_EQ(Send(WM_USER + 7, 5, 6), 4711);
  EXPECT_EQ(received.message, WM_USER + 7);
  EXPECT_EQ(received.wparam, 5u);
  EXPECT_EQ(received.lparam, 6);
  EXPECT_EQ(form->FieldOfView, 104);
  EXPECT_EQ(frames(), 0);
  GLinicializace::PreviousWheelProc = saved;
}

// The test expects that with nothing saved, UnhookWheel writes no procedure, and that after a real
// removal HookWheel saves the same procedure again.
TEST_F(WheelTest, UnhookWritesTheSavedProcedureBackAndSkipsWhenNoneIsSaved) {
  const HWND window = form->Picture1.hWnd();
  const WNDPROC saved = GLinicializace::PreviousWheelProc;

  GLinicializace::PreviousWheelProc = nullptr;
  GLinicializace::UnhookWheel(window);
  EXPECT_TRUE(wrapped::calls().procedure_writes.empty());
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC)), &GLinicializace::WheelWindowProc);

  GLinicializace::PreviousWheelProc = saved;
  GLinicializace::UnhookWheel(window);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC)), saved);
  EXPECT_EQ(GLinicializace::PreviousWheelProc, saved);  // kept after the removal

  GLinicializace::HookWheel(window);
  EXPECT_EQ(GLinicializace::PreviousWheelProc, saved);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC)), &GLinicializace::WheelWindowProc);
}

}  // namespace
