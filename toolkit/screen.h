// Screen: the screen's size in twips and its twips per pixel (1440 / the display's dots per
// inch, 15 at 96 dpi), read from the display each time they are asked for.
#pragma once

namespace toolkit {

class ScreenObject {
 public:
  float TwipsPerPixelX() const;
  float TwipsPerPixelY() const;
  double Width() const;   // twips
  double Height() const;  // twips
  int PixelWidth() const;
  int PixelHeight() const;
  int DotsPerInch() const;  // LOGPIXELSY: the font sizes' points to pixels
};

inline const ScreenObject Screen;

}  // namespace toolkit
