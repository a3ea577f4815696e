// Form1's own events: the window over the screen, the banners' places on every size, the
// one event of Timer2, the focus at activation, and the orderly stop on deactivate, unload
// (a close request) and terminate.
#include "toolkit/screen.h"
#include "viewer/glinicializace.h"
#include "viewer_fixture.h"

namespace {

using viewer_test::ViewerTest;

// The fixture's form fills a 1024 by 768 screen. Picture1's window procedure must be
// GLinicializace::WheelWindowProc.
TEST_F(ViewerTest, WindowAndDrawingSurfaceCoverTheScreen) {
  EXPECT_EQ(form->ScaleWidth(), 1024);
  EXPECT_EQ(form->ScaleHeight(), 768);
  EXPECT_EQ(form->Left(), 0);
  EXPECT_EQ(form->Top(), 0);
  EXPECT_EQ(form->Picture1.Left(), 0);
  EXPECT_EQ(form->Picture1.Top(), 0);
  EXPECT_EQ(form->Picture1.ScaleWidth(), 1024);
  EXPECT_EQ(form->Picture1.ScaleHeight(), 768);
  RECT client{};
  GetClientRect(form->Picture1.hWnd(), &client);
  EXPECT_EQ(client.right, 1024);
  EXPECT_EQ(client.bottom, 768);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(form->Picture1.hWnd(), GWLP_WNDPROC)),
            &GLinicializace::WheelWindowProc);
}

// A form's client size in pixels, with the left and top where both banners should land.
struct BannerPlace {
  int width, height;
  double left, top;
};

class BannerPlaceTest : public ViewerTest, public ::testing::WithParamInterface<BannerPlace> {
 protected:
  // This puts the form back over the whole screen and lets the resize run, so the fixture's 1024
  // by 768 state holds again.
  void TearDown() override {
    form->Move(0, 0, toolkit::Screen.Width(), toolkit::Screen.Height());
    toolkit::DoEvents();
  }
};

// Each resize fits Picture1 to the form, redraws and centres both banners, shown or not.
TEST_P(BannerPlaceTest, ResizeCentresBothBanners) {
  const BannerPlace& place = GetParam();
  const double twips = toolkit::Screen.TwipsPerPixelX();
  // Move takes twips, so the pixel sizes are scaled by TwipsPerPixelX.
  form->Move(0, 0, place.width * twips, place.height * twips);
  toolkit::DoEvents();
  EXPECT_EQ(form->Picture1.ScaleWidth(), place.width);
  EXPECT_EQ(form->Picture1.ScaleHeight(), place.height);
  for (toolkit::PictureBox* banner : {&form->Foto_Dusuk_Mesaj, &form->Foto_Orta_Mesaj}) {
    // A 610 by 80 banner is centred at ((width - 610) / 2, (height - 80) / 2). That gives 207, 344
    // at 1024 by 768, -5 on a 600-pixel width, and a kept half, 95.5, at 801.
    EXPECT_EQ(banner->Left(), place.left);
    EXPECT_EQ(banner->Top(), place.top);
    EXPECT_EQ(banner->Width(), 610);
    EXPECT_EQ(banner->Height(), 80);
  }
  // At 1024 by 768 the move changes nothing, so no resize, and no extra frame, is sure to come.
  if (place.width != 1024) {
    EXPECT_GE(frames(), 2);  // a resize came and redrew
  }
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  // The GL viewport must follow the new size.
  EXPECT_EQ(viewport[2], place.width);
  EXPECT_EQ(viewport[3], place.height);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BannerPlaceTest,
                         ::testing::Values(BannerPlace{1024, 768, 207, 344}, BannerPlace{800, 600, 95, 260},
                                           BannerPlace{600, 400, -5, 160}, BannerPlace{801, 601, 95.5, 260.5}));

TEST_F(ViewerTest, Timer2HidesBothBannersOnceAndFocusesPicture1) {
  form->Foto_Orta_Mesaj.Visible(true);
  form->Foto_Dusuk_Mesaj.Visible(true);
  form->Timer2.Enabled(true);
  form->Picture2.Visible(true);
  form->Picture2.SetFocus();
  form->Timer2_Timer();
  toolkit::DoEvents();
  EXPECT_FALSE(form->Foto_Orta_Mesaj.Visible());
  EXPECT_FALSE(form->Foto_Dusuk_Mesaj.Visible());
  EXPECT_FALSE(form->Timer2.Enabled());
  EXPECT_EQ(GetFocus(), form->Picture1.hWnd());
  // The Timer2 event turns on Timer1; turning it off again keeps its ticks from running between
  // tests.
  form->Timer1.Enabled(false);  // the event enables it; the tests run the ticks themselves
  form->Picture2.Visible(false);
}

TEST_F(ViewerTest, ActivationKeepsTheWindowInFrontAndFocusesPicture1) {
  form->Picture2.Visible(true);
  form->Picture2.SetFocus();
  form->Form_Activate();
  toolkit::DoEvents();
  EXPECT_EQ(GetFocus(), form->Picture1.hWnd());
  EXPECT_EQ(GetActiveWindow(), form->hWnd());
  EXPECT_EQ(form->ScaleWidth(), 1024);
  form->Picture2.Visible(false);
}

using Form1DeathTest = ViewerTest;
// Stderr must hold exactly these two calls, in this order: the window procedure put back, then the
// cursor shown, and nothing else.
constexpr const char* kOrderlyStop = "^SetWindowLongPtrA\\(GWLP_WNDPROC\\)\nShowCursor\\(1\\)\n$";

// Each EXPECT_EXIT runs its block in a child process, so one handler's exit does not end the test.
// Each block starts from the fixture's state.
TEST_F(Form1DeathTest, DeactivateUnloadAndTerminateRunTheOrderlyStop) {
  EXPECT_EXIT(
      {
        wrapped::calls().echo = true;
        form->Form_Deactivate();
      },
      ::testing::ExitedWithCode(0), kOrderlyStop);
  EXPECT_EXIT(
      {
        wrapped::calls().echo = true;
        std::int16_t cancel = 0;
        form->Form_Unload(cancel);
      },
      ::testing::ExitedWithCode(0), kOrderlyStop);
  EXPECT_EXIT(
      {
        wrapped::calls().echo = true;
        form->Form_Terminate();
      },
      ::testing::ExitedWithCode(0), kOrderlyStop);
}

// If the close does not end the process within ten rounds of events, "still running" reaches
// stderr and breaks the pattern.
TEST_F(Form1DeathTest, CloseRequestUnloadsThroughTheOrderlyStop) {
  EXPECT_EXIT(
      {
        wrapped::calls().echo = true;
        SendMessageA(form->hWnd(), WM_CLOSE, 0, 0);
        for (int i = 0; i < 10; ++i) toolkit::DoEvents();
        std::fprintf(stderr, "still running\n");
      },
      ::testing::ExitedWithCode(0), kOrderlyStop);
}

}  // namespace
