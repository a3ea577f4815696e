// The settings form FrmAyarlar: a fixed-size window that shows the program's information
// picture. The program keeps no settings, so the window offers none and handles no events.
#pragma once

#include "toolkit/form.h"
#include "toolkit/picture_box.h"

class TFrmAyarlar : public toolkit::Form {
 public:
  TFrmAyarlar();

  toolkit::PictureBox Picture1;
};

// The one settings form of the program.
TFrmAyarlar& FrmAyarlar();
