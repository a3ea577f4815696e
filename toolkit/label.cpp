// Labels: their place in the container's scale, AutoSize from the caption's extent in the
// label's font, and their drawing onto the container's device context.
#include "toolkit/label.h"

#include "toolkit/form.h"
#include "toolkit/forms_internal.h"
#include "toolkit/gdi_internal.h"
#include "toolkit/runtime_error.h"

#include <algorithm>
#include <utility>

namespace toolkit {
namespace {

// Rejects a negative width or height with the invalid-property-value error; zero passes. Move
// calls it before loading the form, so a bad size neither loads the form nor touches the label.
void require_size(double value) {
  if (value < 0) raise_error(error::invalid_property_value);
}

}  // namespace

// Puts the label into its container's list, through which the container, a friend, places and
// draws it. The destructor takes it out again, so the container must outlive the label.
Label::Label(Container& container, LabelSettings settings) : container_(container), settings_(std::move(settings)) {
  container_.labels_.push_back(this);
}

Label::~Label() { std::erase(container_.labels_, this); }

double Label::TwipsPerPixelX() const { return detail::TwipsPerPixelX(); }
double Label::TwipsPerPixelY() const { return detail::TwipsPerPixelY(); }

// Converts the design place from twips into the container's inside scale; with a pixel scale at 15
// twips per pixel, a left of 1215 becomes 81. The font is made anew on each call. AutoSize then
// replaces width and height with the caption's measured extent.
void Label::Place() {
  const ScaleMode mode = container_.InsideScale();
  left_ = TwipsToScale(settings_.left, mode, TwipsPerPixelX());
  top_ = TwipsToScale(settings_.top, mode, TwipsPerPixelY());
  width_ = TwipsToScale(settings_.width, mode, TwipsPerPixelX());
  height_ = TwipsToScale(settings_.height, mode, TwipsPerPixelY());
  font_ = std::make_unique<FontHandle>(settings_.font);
  if (settings_.auto_size) FitToCaption();
}

// Does nothing before the container's window exists or before Place has made the font; the label
// then keeps its current size.
void Label::FitToCaption() {
  HWND window = container_.WindowIfMade();
  if (window == nullptr || font_ == nullptr) return;
  HDC hdc = GetDC(window);
  SIZE extent{};
  {
    const detail::ScopedSelection font(hdc, font_->get());
    GetTextExtentPoint32A(hdc, settings_.caption.c_str(), static_cast<int>(settings_.caption.size()), &extent);
  }
  ReleaseDC(window, hdc);
  const ScaleMode mode = container_.InsideScale();
  width_ = FromPixels(extent.cx, mode, TwipsPerPixelX());
  height_ = FromPixels(extent.cy, mode, TwipsPerPixelY());
}

// Adds the container's InsideOrigin to left and top. That is 0 for a form, so with 15 twips per
// pixel a label at 150, 300 twips starts at pixel 10, 20.
RECT Label::PixelRect() const {
  const ScaleMode mode = container_.InsideScale();
  const int origin = container_.InsideOrigin();
  const int left = ToPixels(left_, mode, TwipsPerPixelX()) + origin;
  const int top = ToPixels(top_, mode, TwipsPerPixelY()) + origin;
  const int width = ToPixels(width_, mode, TwipsPerPixelX());
  const int height = ToPixels(height_, mode, TwipsPerPixelY());
  return RECT{left, top, left + width, top + height};
}

void Label::Draw(HDC hdc) {
  if (!settings_.visible || font_ == nullptr) return;
  const RECT place = PixelRect();
  // The fill covers only the label's rectangle; the text drawn next may run past it, since
  // TextOutA does not clip to it.
  if (settings_.back_style == BackStyle::Opaque) {
    const detail::SolidBrush background(ResolveColor(settings_.back_color));
    FillRect(hdc, &place, background.get());
  }
  const detail::ScopedSelection font(hdc, font_->get());
  SetTextColor(hdc, ResolveColor(settings_.fore_color));
  // Transparent text cells keep the fill just drawn, or the container's background, behind the
  // glyphs.
  SetBkMode(hdc, TRANSPARENT);
  TextOutA(hdc, place.left, place.top, settings_.caption.c_str(), static_cast<int>(settings_.caption.size()));
}

// Uses the rectangle as it is now, so callers that change the place or size invalidate once before
// and once after the change.
void Label::Invalidate() {
  HWND window = container_.WindowIfMade();
  if (window == nullptr) return;
  const RECT place = PixelRect();
  InvalidateRect(window, &place, TRUE);
}

// Loading first ensures Place has run. The old area is invalidated before the change and the new
// one after it, because AutoSize may shrink or grow the label.
void Label::Caption(const std::string& caption) {
  container_.OwnerForm().Load();
  Invalidate();
  settings_.caption = caption;
  if (settings_.auto_size) FitToCaption();
  Invalidate();
}

void Label::Visible(bool visible) {
  container_.OwnerForm().Load();
  settings_.visible = visible;
  Invalidate();
}

double Label::Left() {
  container_.OwnerForm().Load();
  return left_;
}

double Label::Top() {
  container_.OwnerForm().Load();
  return top_;
}

double Label::Width() {
  container_.OwnerForm().Load();
  return width_;
}

double Label::Height() {
  container_.OwnerForm().Load();
  return height_;
}

// Each setter reads the other three values through the getters, which load the form, and hands all
// four to Move.
void Label::Left(double value) { Move(value, Top(), Width(), Height()); }
void Label::Top(double value) { Move(Left(), value, Width(), Height()); }
void Label::Width(double value) { Move(Left(), Top(), value, Height()); }
void Label::Height(double value) { Move(Left(), Top(), Width(), value); }
void Label::Move(double left, double top) { Move(left, top, Width(), Height()); }

void Label::Move(double left, double top, double width, double height) {
  require_size(width);
  require_size(height);
  container_.OwnerForm().Load();
  Invalidate();
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Invalidate();
}

}  // namespace toolkit
