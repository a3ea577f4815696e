// Screen: size and twips per pixel from the display (GetDeviceCaps of the screen's device
// context, GetSystemMetrics). The dots per inch are read once; they do not change while
// the program runs.
#include "toolkit/screen.h"

#include "platform/win32.h"
#include "toolkit/forms_internal.h"

namespace toolkit {
namespace {

constexpr int kDefaultDotsPerInch = 96;

int screen_caps(int index) {
  HDC screen = GetDC(nullptr);
  const int value = screen != nullptr ? GetDeviceCaps(screen, index) : 0;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return value > 0 ? value : kDefaultDotsPerInch;
}

int dots_per_inch_x() {
  static const int dpi = screen_caps(LOGPIXELSX);
  return dpi;
}

int dots_per_inch_y() {
  static const int dpi = screen_caps(LOGPIXELSY);
  return dpi;
}

}  // namespace

float ScreenObject::TwipsPerPixelX() const { return 1440.0f / static_cast<float>(dots_per_inch_x()); }
float ScreenObject::TwipsPerPixelY() const { return 1440.0f / static_cast<float>(dots_per_inch_y()); }
int ScreenObject::PixelWidth() const { return GetSystemMetrics(SM_CXSCREEN); }
int ScreenObject::PixelHeight() const { return GetSystemMetrics(SM_CYSCREEN); }
double ScreenObject::Width() const { return PixelWidth() * static_cast<double>(TwipsPerPixelX()); }
double ScreenObject::Height() const { return PixelHeight() * static_cast<double>(TwipsPerPixelY()); }
int ScreenObject::DotsPerInch() const { return dots_per_inch_y(); }

namespace detail {
double TwipsPerPixelX() { return Screen.TwipsPerPixelX(); }
double TwipsPerPixelY() { return Screen.TwipsPerPixelY(); }
}  // namespace detail

}  // namespace toolkit
