// Labels: text drawn by their container (a form or a picture box) on its own surface each
// time the container paints; a label is no window, so every picture box lies in front of
// it. Among labels of one container the first declared lies in front. With AutoSize the
// size follows the caption in the label's font (GetTextExtentPoint32A); without it a caption
// longer than the label is not cut at its edge (one line, never wrapped). A control array
// is a plain array of labels: toolkit::Label Label1[6] = {{Picture1, {...}}, ...};
#pragma once

#include "platform/win32.h"
#include "toolkit/appearance.h"
#include "toolkit/container.h"

#include <memory>
#include <string>

namespace toolkit {

enum class BackStyle { Transparent, Opaque };

// Design-time settings of a label; the place is in twips within its container.
struct LabelSettings {
  std::string caption{};  // UTF-8
  bool auto_size = false;
  BackStyle back_style = BackStyle::Opaque;
  COLORREF back_color = SystemColor(COLOR_BTNFACE);
  COLORREF fore_color = SystemColor(COLOR_WINDOWTEXT);
  Font font{};
  bool visible = true;
  double left = 0;
  double top = 0;
  double width = 1215;
  double height = 255;
};

class Label {
 public:
  Label(Container& container, LabelSettings settings);
  ~Label();
  Label(const Label&) = delete;
  Label& operator=(const Label&) = delete;

  const std::string& Caption() const { return settings_.caption; }
  void Caption(const std::string& caption);
  bool Visible() const { return settings_.visible; }
  void Visible(bool visible);

  // Place and size in the container's scale (the form is loaded when needed).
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

 private:
  friend class Container;

  void Place();                // design place into the container's scale, at load
  void FitToCaption();         // AutoSize
  void Draw(HDC hdc);          // onto the container's device context
  void Invalidate();           // asks the container to repaint the label's area
  RECT PixelRect() const;      // in the container's client pixels
  double TwipsPerPixelX() const;
  double TwipsPerPixelY() const;

  Container& container_;
  LabelSettings settings_;
  bool placed_ = false;
  double left_ = 0, top_ = 0, width_ = 0, height_ = 0;  // in the container's scale
  std::unique_ptr<FontHandle> font_;
};

}  // namespace toolkit
