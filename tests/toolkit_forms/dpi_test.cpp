// Twips at the screen's density, on a server of its own for each (96, 120, 144 and 150 dots
// per inch): a pixel is 1440 / dpi twips, and sizes given in twips become whole pixels with
// the fraction dropped, as the settings window's sizes are given (811 x 301 at 12 twips per
// pixel).
#include "forms_test_support.h"
#include "recording_form.h"
#include "toolkit/picture_box.h"
#include "toolkit/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace forms_test {
namespace {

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

struct DpiCase {
  int dpi;
  float twips_per_pixel;
  SIZE client;  // 9750 x 3615 twips
  SIZE box;     // 9735 x 3615 twips
};

constexpr std::array<DpiCase, 4> kDpiCases{{
    {96, 15.0f, {650, 241}, {649, 241}},
    {120, 12.0f, {812, 301}, {811, 301}},     // 812.5 x 301.25; 811.25 x 301.25
    {144, 10.0f, {975, 361}, {973, 361}},     // 975 x 361.5; 973.5 x 361.5
    {150, 9.6f, {1015, 376}, {1014, 376}},    // 1015.625 x 376.5625; 1014.0625 x 376.5625
}};

const DpiCase& case_of_this_screen() {
  const int dpi = toolkit::Screen.DotsPerInch();
  const auto found = std::ranges::find(kDpiCases, dpi, &DpiCase::dpi);
  if (found == kDpiCases.end()) ADD_FAILURE() << "no case for " << dpi << " dots per inch";
  return found != kDpiCases.end() ? *found : kDpiCases.front();
}

TEST(AtScreenDpi, TwipsPerPixelAre1440ByTheDotsPerInch) {
  const DpiCase& c = case_of_this_screen();
  EXPECT_FLOAT_EQ(toolkit::Screen.TwipsPerPixelX(), c.twips_per_pixel);
  EXPECT_FLOAT_EQ(toolkit::Screen.TwipsPerPixelY(), c.twips_per_pixel);
  EXPECT_DOUBLE_EQ(toolkit::Screen.Width(), 1024 * static_cast<double>(c.twips_per_pixel));
}

TEST(AtScreenDpi, TwipSizesDropTheirFractionOfAPixel) {
  const DpiCase& c = case_of_this_screen();
  EventLog log;
  SettingsLikeForm form(log);
  form.Load();
  RECT client{};
  GetClientRect(form.hWnd(), &client);
  EXPECT_EQ(client.right, c.client.cx) << c.dpi << " dpi";
  EXPECT_EQ(client.bottom, c.client.cy) << c.dpi << " dpi";
  GetClientRect(form.Picture1.hWnd(), &client);
  EXPECT_EQ(client.right, c.box.cx) << c.dpi << " dpi";
  EXPECT_EQ(client.bottom, c.box.cy) << c.dpi << " dpi";
  EXPECT_DOUBLE_EQ(form.Picture1.ScaleWidth(), (c.box.cx - 2) * static_cast<double>(c.twips_per_pixel))
      << "inside the border";
}

}  // namespace
}  // namespace forms_test
