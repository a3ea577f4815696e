// What forms and picture boxes share as containers of controls: a window, a scale for the
// inside, and the controls placed on it (picture boxes, labels, timers) in the order they
// were declared. Among siblings the first declared lies in front.
#pragma once

#include "platform/win32.h"
#include "toolkit/scale.h"

#include <vector>

namespace toolkit {

class Form;
class PictureBox;
class Label;
class Timer;

class Container {
 public:
  Container(const Container&) = delete;
  Container& operator=(const Container&) = delete;

  // The container's window (made when its form loads; asking loads the form first).
  virtual HWND hWnd() = 0;
  // The form this container belongs to (itself for a form).
  Form& OwnerForm() const { return *form_; }
  // The scale of the inside: children's places and ScaleWidth/ScaleHeight are in it.
  ScaleMode InsideScale() const { return scale_mode_; }

 protected:
  Container(Form& form, ScaleMode scale_mode) : form_(&form), scale_mode_(scale_mode) {}
  ~Container() = default;

  // Window making and unmaking of the controls on this container, for its form's load and
  // unload; labels are drawn onto hdc (the container's device context) by PaintLabels.
  void CreateChildWindows();
  void DestroyChildWindows();
  void PaintLabels(HDC hdc);

 private:
  friend class PictureBox;
  friend class Label;
  friend class Timer;
  friend class Form;

  // The window when it exists (no loading), and where the inside begins in its client
  // area (a picture box's border lies around the inside).
  virtual HWND WindowIfMade() const = 0;
  virtual int InsideOrigin() const = 0;

  Form* form_;
  ScaleMode scale_mode_;
  std::vector<PictureBox*> picture_boxes_;  // declaration order: the first lies in front
  std::vector<Label*> labels_;              // declaration order: the first lies in front
};

}  // namespace toolkit
