// Containers: making and unmaking the windows of their controls in declaration order, the
// stacking (the first declared lies in front), and the drawing of their labels.
#include "toolkit/container.h"

#include "toolkit/label.h"
#include "toolkit/picture_box.h"

namespace toolkit {

void Container::CreateChildWindows() {
  for (PictureBox* box : picture_boxes_) box->CreateBoxWindow();
  // A window made later would lie in front on one system and behind on another; raising
  // them from the last declared to the first leaves the first declared in front on both.
  for (auto box = picture_boxes_.rbegin(); box != picture_boxes_.rend(); ++box) {
    if ((*box)->hwnd_ != nullptr) {
      SetWindowPos((*box)->hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
  }
  for (Label* label : labels_) label->Place();
}

void Container::DestroyChildWindows() {
  for (auto box = picture_boxes_.rbegin(); box != picture_boxes_.rend(); ++box) (*box)->DestroyBoxWindow();
  for (Label* label : labels_) label->font_.reset();
}

void Container::PaintLabels(HDC hdc) {
  // Drawn from the last declared to the first, so the first lies in front.
  for (auto label = labels_.rbegin(); label != labels_.rend(); ++label) (*label)->Draw(hdc);
}

}  // namespace toolkit
