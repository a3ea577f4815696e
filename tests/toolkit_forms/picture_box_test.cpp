// Picture boxes: stacking (the first declared lies in front), the picture from the top-left
// corner of the inside with the border inside the size, clipping, places on the pixel grid,
// the inside size in either scale, the Paint event behind a window-procedure hook, and a box
// that lives in another program's window.
#include "forms_test_support.h"
#include "recording_form.h"
#include "toolkit/label.h"
#include "toolkit/picture.h"
#include "toolkit/picture_box.h"
#include "toolkit/runtime_error.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace forms_test {
namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// Each pixel's colour carries its own x and y times 4, so a read pixel tells which picture pixel
// landed there. 59 times 4 is 236, which still fits in a byte.
COLORREF icon_colour(int x, int y) { return RGB(x * 4, y * 4, 100); }

// Built once and kept, since the reference returned must outlive the call.
const std::vector<std::uint8_t>& small_icon() {  // 8 x 6
  static const std::vector<std::uint8_t> icon = make_icon(8, 6, icon_colour);
  return icon;
}

const std::vector<std::uint8_t>& large_icon() {  // 60 x 50, larger than the box
  static const std::vector<std::uint8_t> icon = make_icon(60, 50, icon_colour);
  return icon;
}

toolkit::FormSettings pixel_form(toolkit::ScaleMode scale = toolkit::ScaleMode::Pixels) {
  toolkit::FormSettings settings = plain_form(40, 40, 300, 200);
  settings.scale_mode = scale;
  return settings;
}

// Design places are twips; at 15 twips per pixel these are whole pixels.
toolkit::PictureBoxSettings box_at(int left, int top, int width, int height, COLORREF back,
                                   toolkit::BoxBorder border = toolkit::BoxBorder::None) {
  return toolkit::PictureBoxSettings{.border = border,
                                     .back_color = back,
                                     .scale_mode = toolkit::ScaleMode::Pixels,
                                     .left = left * 15.0,
                                     .top = top * 15.0,
                                     .width = width * 15.0,
                                     .height = height * 15.0};
}

class StackedBoxes : public RecordingForm {
 public:
  explicit StackedBoxes(EventLog& log) : RecordingForm(pixel_form(), log) {}
  // front covers 10 to 109 across and 10 to 89 down; back covers 50 to 149 across and 40 to 119
  // down. 60, 50 lies in both, and 140, 110 only in back.
  toolkit::PictureBox front{*this, box_at(10, 10, 100, 80, kRed)};
  toolkit::PictureBox back{*this, box_at(50, 40, 100, 80, kBlue)};
};

TEST(PictureBoxes, FirstDeclaredLiesInFront) {
  EventLog log;
  StackedBoxes form(log);
  form.Show();
  pump_for(50ms);
  EXPECT_EQ(read_pixel(form.hWnd(), 60, 50), kRed) << "the overlap shows the first declared box";
  EXPECT_EQ(read_pixel(form.hWnd(), 140, 110), kBlue);
  EXPECT_EQ(read_pixel(form.hWnd(), 5, 5), kWhite);
  const std::vector<HWND> stacking = x_children(form.hWnd());
  ASSERT_EQ(stacking.size(), 2u);
  EXPECT_EQ(stacking.back(), form.front.hWnd()) << "X lists the topmost child last";
}

toolkit::PictureBoxSettings bordered_box_with(const std::vector<std::uint8_t>& picture) {
  // The box is 40 by 30 pixels with a single border, which leaves a 38 by 28 inside starting at 1,
  // 1.
  toolkit::PictureBoxSettings settings = box_at(20, 30, 40, 30, kGreen, toolkit::BoxBorder::FixedSingle);
  settings.picture = picture;
  return settings;
}

class PictureForm : public RecordingForm {
 public:
  PictureForm(EventLog& log, const std::vector<std::uint8_t>& picture)
      : RecordingForm(pixel_form(), log), box{*this, bordered_box_with(picture)} {}
  toolkit::PictureBox box;
};

TEST(PictureBoxes, PictureShowsFromTheTopLeftOfTheInsideWithTheBorderInsideTheSize) {
  EventLog log;
  PictureForm form(log, small_icon());
  form.Show();
  pump_for(50ms);
  const HWND box = form.box.hWnd();
  RECT client{};
  GetClientRect(box, &client);
  // The client area is the full 40 by 30, so the border is drawn inside the box's own size.
  EXPECT_EQ(client.right, 40);
  EXPECT_EQ(client.bottom, 30);
  EXPECT_EQ(read_pixel(box, 0, 0), kBlack);
  EXPECT_EQ(read_pixel(box, 39, 29), kBlack);
  EXPECT_EQ(read_pixel(box, 20, 29), kBlack);
  EXPECT_EQ(read_pixel(box, 1, 1), icon_colour(0, 0));
  // Picture pixel 7, 5 is the last one of the 8 by 6 icon, and it lands at 8, 6 because of the 1
  // pixel border. The pixel at 9, 1 is past it and shows the green background.
  EXPECT_EQ(read_pixel(box, 8, 6), icon_colour(7, 5));
  EXPECT_EQ(read_pixel(box, 4, 3), icon_colour(3, 2));
  EXPECT_EQ(read_pixel(box, 9, 1), kGreen) << "right of the picture: the background";
  EXPECT_EQ(read_pixel(box, 1, 7), kGreen) << "below the picture: the background";
  EXPECT_EQ(read_pixel(box, 38, 28), kGreen);
  EXPECT_EQ(form.box.Picture().Pixels().width, 8);
}

TEST(PictureBoxes, LargerPictureIsCutAtTheInsideAndNeverScaled) {
  EventLog log;
  PictureForm form(log, large_icon());
  form.Show();
  pump_for(50ms);
  const HWND box = form.box.hWnd();
  EXPECT_EQ(read_pixel(box, 1, 1), icon_colour(0, 0));
  // Inside pixel 38, 28 shows picture pixel 37, 27 unscaled. The 60 by 50 picture is cut there,
  // and the border covers the rest.
  EXPECT_EQ(read_pixel(box, 38, 28), icon_colour(37, 27));
  EXPECT_EQ(read_pixel(box, 39, 28), kBlack) << "the border stays over the picture";
  EXPECT_EQ(read_pixel(box, 38, 29), kBlack);
  EXPECT_DOUBLE_EQ(form.box.ScaleWidth(), 38);
  EXPECT_DOUBLE_EQ(form.box.ScaleHeight(), 28);
}

struct PlaceCase {
  toolkit::ScaleMode form_scale;
  double left, top, width, height;  // in the form's scale
  RECT expected;                    // pixels: left, top, right, bottom
};

class PictureBoxPlaces : public ::testing::TestWithParam<PlaceCase> {};

// Pixels are rounded to the nearest, halves to even; twips lose their fraction of a pixel.
TEST_P(PictureBoxPlaces, FractionalPlacesFallOnThePixelGrid) {
  const PlaceCase& c = GetParam();
  EventLog log;
  // The box starts at 0, 0 at 10 by 10 pixels. Move replaces this with the case's place, given in
  // the form's scale.
  class OneBox : public RecordingForm {
   public:
    OneBox(EventLog& log, toolkit::ScaleMode scale) : RecordingForm(pixel_form(scale), log) {}
    toolkit::PictureBox box{*this, box_at(0, 0, 10, 10, kRed)};
  } form(log, c.form_scale);
  form.box.Move(c.left, c.top, c.width, c.height);
  RECT place{};
  GetWindowRect(form.box.hWnd(), &place);
  const POINT origin = screen_origin(form.hWnd());
  EXPECT_EQ(place.left - origin.x, c.expected.left);
  EXPECT_EQ(place.top - origin.y, c.expected.top);
  EXPECT_EQ(place.right - origin.x, c.expected.right);
  EXPECT_EQ(place.bottom - origin.y, c.expected.bottom);
  // The box keeps the unrounded value, not the pixel it landed on.
  EXPECT_DOUBLE_EQ(form.box.Left(), c.left) << "the box keeps the value it was given";
  EXPECT_DOUBLE_EQ(form.box.Width(), c.width);
}

INSTANTIATE_TEST_SUITE_P(
    Grid, PictureBoxPlaces,
    ::testing::Values(PlaceCase{toolkit::ScaleMode::Pixels, 75.5, 74.5, 10.5, 11.5, RECT{76, 74, 86, 86}},
                      PlaceCase{toolkit::ScaleMode::Pixels, -5, 187.25, 650, 290, RECT{-5, 187, 645, 477}},
                      PlaceCase{toolkit::ScaleMode::Twips, 1132.5, 1117.5, 157.5, 172.5, RECT{75, 74, 85, 85}},
                      PlaceCase{toolkit::ScaleMode::Twips, 1139, 1124, 164, 179, RECT{75, 74, 85, 85}},
                      PlaceCase{toolkit::ScaleMode::Twips, 0, 0, 2280, 1680, RECT{0, 0, 152, 112}}));

class ScaledBox : public RecordingForm {
 public:
  // The lambda builds the settings in the initializer list, so each box gets its own scale mode
  // while its place stays the same.
  ScaledBox(EventLog& log, toolkit::ScaleMode own) : RecordingForm(pixel_form(), log), box{*this, [own] {
    toolkit::PictureBoxSettings settings = box_at(0, 0, 40, 30, kRed, toolkit::BoxBorder::FixedSingle);
    settings.scale_mode = own;
    return settings;
  }()} {}
  toolkit::PictureBox box;
};

TEST(PictureBoxes, InsideSizeIsThePixelsLessTheBorderInTheBoxsOwnScale) {
  EventLog log;
  ScaledBox in_pixels(log, toolkit::ScaleMode::Pixels);
  // 40 minus 2 border pixels gives 38. In twips this is 570.
  EXPECT_DOUBLE_EQ(in_pixels.box.ScaleWidth(), 38);
  EXPECT_DOUBLE_EQ(in_pixels.box.ScaleHeight(), 28);
  ScaledBox in_twips(log, toolkit::ScaleMode::Twips);
  EXPECT_DOUBLE_EQ(in_twips.box.ScaleWidth(), 38 * 15);
  EXPECT_DOUBLE_EQ(in_twips.box.ScaleHeight(), 28 * 15);
}

TEST(PictureBoxes, NegativeSizeIsAnInvalidPropertyValue) {
  EventLog log;
  ScaledBox form(log, toolkit::ScaleMode::Pixels);
  try {
    form.box.Width(-1);
    FAIL() << "a negative width was taken";
  } catch (const toolkit::RuntimeError& error) {
    EXPECT_EQ(error.number(), 380);
  }
  // The failed set leaves the width at 40, read in the form's pixel scale.
  EXPECT_DOUBLE_EQ(form.box.Width(), 40);
}

TEST(PictureBoxes, VisibilityHidesAndShowsTheWindow) {
  EventLog log;
  StackedBoxes form(log);
  form.Show();
  form.front.Visible(false);
  EXPECT_FALSE(form.front.Visible());
  EXPECT_FALSE(IsWindowVisible(form.front.hWnd()));
  pump_for(50ms);
  // With front hidden, the overlap at 60, 50 shows the blue box behind it.
  EXPECT_EQ(read_pixel(form.hWnd(), 60, 50), kBlue) << "the box behind shows where the hidden one was";
  form.front.Visible(true);
  pump_for(50ms);
  EXPECT_EQ(read_pixel(form.hWnd(), 60, 50), kRed);
}

// A window-procedure hook as the viewer installs one: it sees every message and hands it on.
WNDPROC g_previous_procedure = nullptr;
int g_hooked_paints = 0;

// Counts each paint and passes every message to the saved procedure, so the toolkit still handles
// it.
LRESULT CALLBACK counting_hook(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) ++g_hooked_paints;
  return CallWindowProcA(g_previous_procedure, hwnd, message, wParam, lParam);
}

class PaintedBox : public RecordingForm {
 public:
  explicit PaintedBox(EventLog& log) : RecordingForm(pixel_form(), log) {
    // The handler fills the whole 100 by 80 box in blue through the box's DC. If the red back
    // colour were drawn after it, the pixel check would catch it.
    box.Paint = [this] {
      ++paints;
      HDC hdc = box.hDC();
      const RECT all{0, 0, 100, 80};
      HBRUSH blue = CreateSolidBrush(kBlue);
      FillRect(hdc, &all, blue);
      DeleteObject(blue);
    };
    box.KeyDown = [this](std::int16_t& KeyCode, std::int16_t) { keys.push_back(KeyCode); };
  }
  toolkit::PictureBox box{*this, box_at(10, 10, 100, 80, kRed)};
  int paints = 0;
  std::vector<int> keys;
};

TEST(PictureBoxes, PaintHandlerOwnsThePixels) {
  EventLog log;
  PaintedBox form(log);
  form.Show();
  ASSERT_TRUE(pump_until([&form] { return form.paints > 0; }));
  pump_for(50ms);
  EXPECT_EQ(read_pixel(form.box.hWnd(), 50, 40), kBlue) << "the box drew no background over the handler";
}

TEST(PictureBoxes, HookedWindowProcedureStillDeliversPaintAndKeys) {
  EventLog log;
  PaintedBox form(log);
  form.Show();
  pump_for(50ms);
  const HWND box = form.box.hWnd();
  // The hook goes in after the first paint, so g_hooked_paints counts only the paint forced by
  // InvalidateRect.
  g_hooked_paints = 0;
  g_previous_procedure = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&counting_hook)));
  ASSERT_NE(g_previous_procedure, nullptr);
  form.paints = 0;
  InvalidateRect(box, nullptr, TRUE);
  ASSERT_TRUE(pump_until([&form] { return form.paints > 0; }));
  EXPECT_GT(g_hooked_paints, 0);
  // WM_KEYDOWN is posted straight to the box, so the key arrives through the hook whether the box
  // has the focus or not.
  PostMessageA(box, WM_KEYDOWN, VK_F5, 0);
  ASSERT_TRUE(pump_until([&form] { return !form.keys.empty(); }));
  EXPECT_EQ(form.keys.front(), VK_F5);
  // The previous procedure is put back, since g_previous_procedure outlives this form.
  SetWindowLongPtrA(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_previous_procedure));
}

class LentBox : public RecordingForm {
 public:
  explicit LentBox(EventLog& log) : RecordingForm(plain_form(), log) {}
  toolkit::PictureBox box{*this, {.border = toolkit::BoxBorder::None,
                                  .back_color = kBlack,
                                  .scale_mode = toolkit::ScaleMode::Twips,
                                  .left = 120,
                                  .top = 0,
                                  .width = 2055,
                                  .height = 1680}};
  // 240, 240 twips puts the caption at 16, 16 pixels inside the black box. The test reads its text
  // area there.
  toolkit::Label line{box, {.caption = "Ekran Koruyucu",
                            .auto_size = true,
                            .back_style = toolkit::BackStyle::Transparent,
                            .fore_color = kWhite,
                            .font = {.name = "Times New Roman", .size = 14.25, .bold = true},
                            .left = 240,
                            .top = 240}};
};

TEST(PictureBoxes, BoxKeepsPaintingWhileAChildOfAnotherProgramsWindow) {
  EventLog log;
  LentBox form(log);
  form.Load();  // never shown, as the preview form
  ForeignClient host;
  const HWND host_window = host.make_window(500, 300, 152, 112);
  // Before reparenting, the box is sized to the 152 by 112 pixel host window. This lets the
  // corners at 2, 2 and 151, 111 be checked.
  form.box.Move(0, 0, 152 * 15, 112 * 15);
  SetParent(form.box.hWnd(), host_window);
  pump_for(100ms);
  EXPECT_EQ(read_pixel(host_window, 2, 2), kBlack);
  EXPECT_EQ(read_pixel(host_window, 151, 111), kBlack);
  const std::vector<COLORREF> text = read_area(host_window, 16, 16, 120, 24);
  EXPECT_TRUE(std::ranges::any_of(text, [](COLORREF c) { return c != kBlack; })) << "the label shows";
  // Forcing a repaint while the box sits in the host window shows the box still paints itself
  // there.
  InvalidateRect(form.box.hWnd(), nullptr, TRUE);
  pump_for(50ms);
  EXPECT_EQ(read_pixel(host_window, 2, 2), kBlack);
  // The box goes back under the form before the unload.
  SetParent(form.box.hWnd(), form.hWnd());
  form.Unload();
  EXPECT_FALSE(form.Loaded());
}

TEST(PictureBoxes, BoxLeftInADestroyedForeignWindowGoesQuietly) {
  EventLog log;
  LentBox form(log);
  form.Load();
  ForeignClient host;
  const HWND host_window = host.make_window(500, 300, 152, 112);
  SetParent(form.box.hWnd(), host_window);
  pump_for(50ms);
  // The host window is destroyed while the box is still its child. The unload that follows must
  // still finish, with the form left not loaded.
  host.destroy(host_window);
  pump_for(100ms);
  form.Unload();
  EXPECT_FALSE(form.Loaded());
}

}  // namespace
}  // namespace forms_test
