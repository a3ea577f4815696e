// Picture boxes: child windows with their own device context, a border, a background, a
// picture shown from the top-left corner of the inside (clipped, never scaled), a scale
// for their inside and their children, and the paint, key-down and mouse-move events.
//
// Places are in the container's scale and may be fractional; the window lies on the pixel
// grid nearest to them (halves to even). A FixedSingle border is a 1-pixel line inside the
// size, so the inside (ScaleWidth/ScaleHeight) is 2 pixels smaller each way.
// Painting: with a Paint handler set, WM_PAINT only calls it (the handler owns every pixel,
// as OpenGL does); without one the box draws its background, picture, border and labels.
// The window procedure finds its box from the window handle, so it keeps working behind a
// hook installed with SetWindowLongPtrA(GWLP_WNDPROC) that hands messages on with
// CallWindowProcA, and while the window is a child of another program's window.
#pragma once

#include "platform/win32.h"
#include "toolkit/appearance.h"
#include "toolkit/container.h"
#include "toolkit/scale.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace toolkit {

class StdPicture;

enum class BoxBorder { None, FixedSingle };
enum class MousePointer { Default, Blank };  // Blank: a custom pointer with no image

// Design-time settings of a picture box; the place is in twips within its container.
struct PictureBoxSettings {
  BoxBorder border = BoxBorder::FixedSingle;
  bool visible = true;
  COLORREF back_color = SystemColor(COLOR_BTNFACE);
  COLORREF fore_color = SystemColor(COLOR_WINDOWTEXT);
  std::span<const std::uint8_t> picture{};  // JPEG or ICO bytes that live as long as the program
  ScaleMode scale_mode = ScaleMode::Twips;
  bool auto_redraw = false;  // accepted; the box keeps no image of its own
  MousePointer mouse_pointer = MousePointer::Default;
  int tab_index = 0;
  double left = 0;
  double top = 0;
  double width = 1215;
  double height = 1215;
};

class PictureBox : public Container {
 public:
  PictureBox(Container& container, PictureBoxSettings settings);
  ~PictureBox();

  // Events, set by the form (e.g. in its constructor: Picture1.Paint = [this] { ... };).
  // KeyDown: from WM_KEYDOWN and WM_SYSKEYDOWN; Shift is 1 shift | 2 ctrl | 4 alt.
  // MouseMove: Button 1 left | 2 right | 4 middle; X, Y in this box's own scale.
  std::function<void()> Paint;
  std::function<void(std::int16_t& KeyCode, std::int16_t Shift)> KeyDown;
  std::function<void(std::int16_t Button, std::int16_t Shift, float X, float Y)> MouseMove;

  // The window and its own device context (the same for the window's life). Asking
  // loads the form first when it is not loaded.
  HWND hWnd() override;
  HDC hDC();

  // Place and size in the container's scale (outer size, border included).
  double Left();
  double Top();
  double Width();
  double Height();
  void Left(double value);
  void Top(double value);
  void Width(double value);
  void Height(double value);
  void Move(double left, double top);
  void Move(double left, double top, double width, double height);

  // Inside size in the box's own scale: the window's pixels less the border.
  double ScaleWidth();
  double ScaleHeight();

  bool Visible() const { return visible_; }
  void Visible(bool visible);

  // Gives the box the keyboard focus (while the program holds it); a hidden box, or one on
  // a hidden form, does not take it and the request is dropped.
  void SetFocus();
  // Repaints the box now.
  void Refresh();

  // The box's picture (empty when it has none), decoded when its pixels are first needed;
  // asking loads the form first when it is not loaded.
  const toolkit::StdPicture& Picture();

 private:
  friend class Container;
  friend class Form;
  friend struct PictureBoxEvents;  // the window procedure (picture_box.cpp)

  HWND WindowIfMade() const override { return hwnd_; }
  int InsideOrigin() const override { return BorderPixels(); }
  void CreateBoxWindow();
  void DestroyBoxWindow();
  void ApplyPlace();
  void PaintBox();
  void PaintPicture(HDC hdc);
  int BorderPixels() const { return settings_.border == BoxBorder::FixedSingle ? 1 : 0; }
  double TwipsPerPixelX() const;
  double TwipsPerPixelY() const;

  Container& container_;
  PictureBoxSettings settings_;
  // Place in the container's scale, as last set (valid once the form has loaded).
  double left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool visible_;
  HWND hwnd_ = nullptr;
  std::unique_ptr<toolkit::StdPicture> picture_;
  struct DibCache;
  std::unique_ptr<DibCache> dib_;  // the picture as drawn: clipped, bottom-up, padded rows
};

}  // namespace toolkit
