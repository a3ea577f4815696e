// What a window shows besides its inside: the form's icon (as the window's _NET_WM_ICON)
// and a picture box's custom pointer without an image.
#include "forms_test_support.h"
#include "recording_form.h"
#include "toolkit/picture_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Xlib's macros (None, Bool ...) after the test framework's headers.
#include "platform/x11/display.h"
#include "tests/support/x_client.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace forms_test {
namespace {

// Each pixel's colour comes from its place, so the test can work out any expected pixel again: (5,
// 1) gives RGB(150, 40, 200). The largest red and green on a 6 by 4 icon are 150 and 120, so
// neither goes past 255.
COLORREF icon_colour(int x, int y) { return RGB(x * 30, y * 40, 200); }

const std::vector<std::uint8_t>& form_icon() {
  // The static is built on the first call and kept for the rest of the run, so every use sees the
  // same icon bytes.
  static const std::vector<std::uint8_t> icon = make_icon(6, 4, icon_colour);
  return icon;
}

// _NET_WM_ICON of a window: width, height, then ARGB pixels, for each image.
std::vector<unsigned long> net_wm_icon(HWND hwnd) {
  Display* const display = tavolin::x11::display();
  return test_support::property_items(display, tavolin::x11::to_xid(hwnd), XInternAtom(display, "_NET_WM_ICON", False),
                                      XA_CARDINAL);
}

TEST(FormIcon, IconFromTheIcoFileIsTheWindowsIcon) {
  EventLog log;
  toolkit::FormSettings settings = plain_form();
  settings.icon = form_icon();
  RecordingForm form(settings, log);
  form.Load();
  const std::vector<unsigned long> icon = net_wm_icon(form.hWnd());
  // Two header items plus 24 pixels is the least a 6 by 4 image needs; more images may follow, so
  // the size is only checked from below.
  ASSERT_GE(icon.size(), 2u + 6 * 4);
  EXPECT_EQ(icon[0], 6u);
  EXPECT_EQ(icon[1], 4u);
  // This packs a COLORREF the way _NET_WM_ICON holds it: opaque alpha in the top byte, then red,
  // green and blue. For example, RGB(0, 0, 200) becomes 0xFF0000C8.
  const auto argb = [](COLORREF c) {
    return 0xFF000000ul | (static_cast<unsigned long>(GetRValue(c)) << 16) |
           (static_cast<unsigned long>(GetGValue(c)) << 8) | GetBValue(c);
  };
  EXPECT_EQ(icon[2], argb(icon_colour(0, 0)));
  // Pixels follow the two header items in rows of 6, so x = 5, y = 1 is item 2 + 6 + 5 = 13.
  EXPECT_EQ(icon[2 + 1 * 6 + 5], argb(icon_colour(5, 1)));
}

class PointerForm : public RecordingForm {
 public:
  explicit PointerForm(EventLog& log) : RecordingForm(plain_form(40, 40, 300, 200), log) {}
  // Sizes are in twips at 15 per pixel. The blank box covers pixels 0 to 99 and the plain box
  // starts at pixel 150, with a gap between them.
  toolkit::PictureBox blank{*this, {.mouse_pointer = toolkit::MousePointer::Blank,
                                    .left = 0,
                                    .top = 0,
                                    .width = 100 * 15,
                                    .height = 100 * 15}};
  toolkit::PictureBox plain{*this, {.left = 150 * 15, .top = 0, .width = 100 * 15, .height = 100 * 15}};
};

// Whether the pointer now shown has any pixel that is not fully transparent.
bool pointer_shows_something() {
  Display* const display = tavolin::x11::display();
  // XSync waits until the server has handled the earlier requests, so the image belongs to the
  // pointer's current place.
  XSync(display, False);
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  // A missing image counts as visible, so the later wait for an invisible pointer times out
  // instead of passing.
  if (image == nullptr) return true;
  bool visible = false;
  for (unsigned long i = 0; i < static_cast<unsigned long>(image->width) * image->height; ++i) {
    // Alpha is in the top 8 bits of each pixel.
    if ((image->pixels[i] >> 24) != 0) visible = true;
  }
  XFree(image);
  return visible;
}

TEST(MousePointer, CustomPointerWithoutImageShowsNothingOverItsBox) {
  EventLog log;
  PointerForm form(log);
  form.Show();
  pump_for(30ms);
  const POINT origin = screen_origin(form.hWnd());
  // x + 200 lies over the plain box. Seeing a visible pointer there first shows that the later
  // blank reading comes from the move, not from the pointer's earlier state.
  ASSERT_TRUE(xdotool("mousemove " + std::to_string(origin.x + 200) + " " + std::to_string(origin.y + 50)));
  ASSERT_TRUE(pump_until([] { return pointer_shows_something(); }));
  ASSERT_TRUE(xdotool("mousemove " + std::to_string(origin.x + 50) + " " + std::to_string(origin.y + 50)));
  EXPECT_TRUE(pump_until([] { return !pointer_shows_something(); }));
}

}  // namespace
}  // namespace forms_test
