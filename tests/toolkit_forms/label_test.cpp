// Labels: drawn by their container, sized to their caption with AutoSize, placed in the
// container's scale (inside a picture box's border), opaque or transparent, the first
// declared in front, and gone when hidden.
#include "forms_test_support.h"
#include "recording_form.h"
#include "toolkit/appearance.h"
#include "toolkit/label.h"
#include "toolkit/picture_box.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace forms_test {
namespace {

// Where no label or caption is drawn, the tests expect this colour.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kCyan = RGB(0, 255, 255);

// Shared by the label and by text_extent, so the expected size is measured with the same font the
// label draws with.
const toolkit::Font kTitleFont{.name = "Times New Roman", .size = 14.25, .charset = TURKISH_CHARSET};

toolkit::FormSettings label_form() {
  toolkit::FormSettings settings = plain_form(40, 40, 300, 200);
  settings.scale_mode = toolkit::ScaleMode::Pixels;
  return settings;
}

class LabelForm : public RecordingForm {
 public:
  explicit LabelForm(EventLog& log) : RecordingForm(label_form(), log) {}
  // AutoSize replaces the given 15 by 15 with the caption's extent. The left of 150 twips reads
  // back as 10 in the form's pixel scale. The transparent back style leaves the form's white
  // around the glyphs.
  toolkit::Label hint{*this, {.caption = "F1 = Yardım - F10 Çıkış",
                              .auto_size = true,
                              .back_style = toolkit::BackStyle::Transparent,
                              .fore_color = RGB(0, 0, 0),
                              .font = kTitleFont,
                              .left = 150,
                              .top = 150,
                              .width = 15,
                              .height = 15}};
  // This label covers pixels 100 to 139 across and 100 to 119 down. It overlaps behind's 120 to
  // 159 by 110 to 129 on the block from 120, 110 to 139, 119.
  toolkit::Label front{*this, {.caption = "",
                               .back_color = kYellow,
                               .left = 100 * 15,
                               .top = 100 * 15,
                               .width = 40 * 15,
                               .height = 20 * 15}};
  toolkit::Label behind{*this, {.caption = "",
                                .back_color = kCyan,
                                .left = 120 * 15,
                                .top = 110 * 15,
                                .width = 40 * 15,
                                .height = 20 * 15}};
};

// The font is selected into a DC of the window for measuring, and the previous object is selected
// back before the DC is released. This happens while the FontHandle is still alive, so the font is
// never destroyed while still selected.
SIZE text_extent(HWND window, const toolkit::Font& font, const std::string& text) {
  const toolkit::FontHandle handle(font);
  HDC hdc = GetDC(window);
  HGDIOBJ previous = static_cast<HGDIOBJ>(SelectObject(hdc, handle.get()));
  SIZE extent{};
  GetTextExtentPoint32A(hdc, text.c_str(), static_cast<int>(text.size()), &extent);
  SelectObject(hdc, previous);
  ReleaseDC(window, hdc);
  return extent;
}

TEST(Labels, AutoSizeFollowsTheCaptionsExtentAndTheTextIsDrawn) {
  EventLog log;
  LabelForm form(log);
  form.Show();
  pump_for(50ms);
  // The test measures the label's own Caption(), so the check still holds if the caption's text
  // changes.
  const SIZE extent = text_extent(form.hWnd(), kTitleFont, form.hint.Caption());
  ASSERT_GT(extent.cx, 0);
  EXPECT_DOUBLE_EQ(form.hint.Width(), extent.cx);
  EXPECT_DOUBLE_EQ(form.hint.Height(), extent.cy);
  EXPECT_DOUBLE_EQ(form.hint.Left(), 10);
  const std::vector<COLORREF> inside = read_area(form.hWnd(), 10, 10, extent.cx, extent.cy);
  EXPECT_TRUE(std::ranges::any_of(inside, [](COLORREF c) { return c != kWhite; })) << "the caption is drawn";
  // Starting 2 pixels past the extent checks that nothing spills beyond the auto-sized width.
  const std::vector<COLORREF> beside = read_area(form.hWnd(), 10 + extent.cx + 2, 10, 20, extent.cy);
  EXPECT_TRUE(std::ranges::all_of(beside, [](COLORREF c) { return c == kWhite; }));
}

TEST(Labels, NewCaptionResizesAndRedraws) {
  EventLog log;
  LabelForm form(log);
  form.Show();
  // No pump follows: the Caption setter must resize the label before it returns.
  form.hint.Caption("Tavolin");
  const SIZE extent = text_extent(form.hWnd(), kTitleFont, "Tavolin");
  EXPECT_DOUBLE_EQ(form.hint.Width(), extent.cx);
}

TEST(Labels, OpaqueLabelsFillTheirPlaceAndTheFirstDeclaredLiesInFront) {
  EventLog log;
  LabelForm form(log);
  form.Show();
  pump_for(50ms);
  // Reading the overlap at 125, 115 shows which label is in front. 155, 125 is only in the cyan
  // label, and 165, 125 is past both.
  EXPECT_EQ(read_pixel(form.hWnd(), 101, 101), kYellow);
  EXPECT_EQ(read_pixel(form.hWnd(), 125, 115), kYellow) << "overlap";
  EXPECT_EQ(read_pixel(form.hWnd(), 155, 125), kCyan);
  EXPECT_EQ(read_pixel(form.hWnd(), 165, 125), kWhite);
}

TEST(Labels, HiddenLabelIsNotDrawn) {
  EventLog log;
  LabelForm form(log);
  form.Show();
  form.front.Visible(false);
  pump_for(50ms);
  EXPECT_EQ(read_pixel(form.hWnd(), 101, 101), kWhite);
  // Once front is hidden, the overlap shows the cyan label beneath it.
  EXPECT_EQ(read_pixel(form.hWnd(), 125, 115), kCyan);
}

class BoxedLabel : public RecordingForm {
 public:
  explicit BoxedLabel(EventLog& log) : RecordingForm(plain_form(), log) {}
  // The border takes 1 pixel on each side, so the box's inside begins at pixel 1, 1 of its window.
  toolkit::PictureBox box{*this, {.border = toolkit::BoxBorder::FixedSingle,
                                  .back_color = RGB(0, 0, 0),
                                  .scale_mode = toolkit::ScaleMode::Twips,
                                  .left = 0,
                                  .top = 0,
                                  .width = 200 * 15,
                                  .height = 100 * 15}};
  // Places are in the box's twips: 480, 240 is 32, 16 pixels, and 300 by 150 is 20 by 10 pixels.
  toolkit::Label on_box{box, {.caption = "",
                              .back_color = kYellow,
                              .left = 480,
                              .top = 240,
                              .width = 300,
                              .height = 150}};
};

TEST(Labels, LabelOnAPictureBoxLiesInTheBoxsScaleInsideItsBorder) {
  EventLog log;
  BoxedLabel form(log);
  form.Show();
  pump_for(50ms);
  EXPECT_DOUBLE_EQ(form.on_box.Left(), 480);
  const HWND box = form.box.hWnd();
  // 480 twips = 32 pixels from the inside, which begins 1 pixel in.
  EXPECT_EQ(read_pixel(box, 33, 17), kYellow);
  EXPECT_EQ(read_pixel(box, 32, 17), RGB(0, 0, 0));
  // The label's last pixel is 33 + 20 - 1 = 52 across and 17 + 10 - 1 = 26 down. The columns and
  // rows next to it must still be the black background.
  EXPECT_EQ(read_pixel(box, 52, 26), kYellow);
  EXPECT_EQ(read_pixel(box, 53, 26), RGB(0, 0, 0));
}

}  // namespace
}  // namespace forms_test
