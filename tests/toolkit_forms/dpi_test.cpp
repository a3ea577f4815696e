// Twips at another screen density: at 120 dots per inch a pixel is 12 twips, and places
// given in twips fall on the pixel grid rounded halves to even. Runs on a server of its own
// at 120 dpi (the other cases expect 96).
#include "forms_test_support.h"
#include "recording_form.h"
#include "toolkit/picture_box.h"
#include "toolkit/screen.h"

#include <gtest/gtest.h>

namespace forms_test {
namespace {

TEST(AtDpi120, ScreenHasTwelveTwipsPerPixel) {
  EXPECT_FLOAT_EQ(toolkit::Screen.TwipsPerPixelX(), 12.0f);
  EXPECT_FLOAT_EQ(toolkit::Screen.TwipsPerPixelY(), 12.0f);
  EXPECT_DOUBLE_EQ(toolkit::Screen.Width(), 1024 * 12);
}

// The settings window's sizes: client 9750 x 3615 twips, its box 9735 x 3615 twips.
class SettingsLikeForm : public RecordingForm {
 public:
  explicit SettingsLikeForm(EventLog& log)
      : RecordingForm({.caption = "dpi test",
                       .border = toolkit::FormBorder::FixedSingle,
                       .start_up_position = toolkit::StartUpPosition::CenterScreen,
                       .width = 9750,
                       .height = 3615},
                      log) {}
  toolkit::PictureBox Picture1{*this, {.left = 0, .top = 0, .width = 9735, .height = 3615}};
};

TEST(AtDpi120, TwipPlacesFallOnTheNearestPixelHalvesToEven) {
  EventLog log;
  SettingsLikeForm form(log);
  form.Load();
  RECT client{};
  GetClientRect(form.hWnd(), &client);
  EXPECT_EQ(client.right, 812) << "812.5 pixels";
  EXPECT_EQ(client.bottom, 301) << "301.25 pixels";
  GetClientRect(form.Picture1.hWnd(), &client);
  EXPECT_EQ(client.right, 811) << "811.25 pixels";
  EXPECT_EQ(client.bottom, 301);
  EXPECT_DOUBLE_EQ(form.Picture1.ScaleWidth(), 809 * 12) << "inside the border";
}

}  // namespace
}  // namespace forms_test
