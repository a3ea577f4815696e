// The preview form FrmÖnizleme: a hidden form whose black picture box, with the program's
// title, version and a red line on it, is lent to the screen-saver host's preview window
// for as long as the host keeps it and the host window lives.
#pragma once

#include "toolkit/form.h"
#include "toolkit/label.h"
#include "toolkit/picture_box.h"
#include "toolkit/timer.h"

class TFrmÖnizleme : public toolkit::Form {
 public:
  TFrmÖnizleme();

  toolkit::Timer Timer1;
  toolkit::PictureBox Picture1;
  // Elements 0, 1, 3, 4 and 5 stand on Picture1; element 2 is an empty label on the form.
  toolkit::Label Label1[6];

 private:
  void Form_Load() override;
  void Form_Unload(std::int16_t& Cancel) override;
  void Timer1_Timer();
};

// The one preview form of the program.
TFrmÖnizleme& FrmÖnizleme();
