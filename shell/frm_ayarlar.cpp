// The settings form FrmAyarlar: its design settings and its one picture box with the
// information picture.
#include "shell/frm_ayarlar.h"

#include "assets/assets.h"
#include "shell/ekran_koru_yordam.h"

namespace {

// This caption is instance_caption, so while this form's window exists, FindWindowA finds it,
// NoWindowWithCaption answers false, and a "/S" start leaves at once. Positions and sizes are in
// twips, like the form's scale mode.
toolkit::FormSettings FrmAyarlarSettings() {
  return {.caption = EkranKoruYordam::instance_caption,
          .border = toolkit::FormBorder::FixedSingle,
          .scale_mode = toolkit::ScaleMode::Twips,
          .show_in_taskbar = true,
          .auto_redraw = false,
          .back_color = RGB(255, 255, 255),
          .font = {.name = "Times New Roman", .size = 14.25, .bold = true, .italic = true,
                   .charset = TURKISH_CHARSET},
          .icon = tavolin::assets::icon(),
          .start_up_position = toolkit::StartUpPosition::CenterScreen,
          .left = 4545,
          .top = 2355,
          .width = 9750,
          .height = 3615};
}

// The box fills the form from its top-left corner: 9735 by 3615 twips in a form 9750 by 3615
// twips, with the information picture as its only content.
toolkit::PictureBoxSettings InformationPicture() {
  return {.border = toolkit::BoxBorder::FixedSingle,
          .visible = true,
          .back_color = toolkit::SystemColor(COLOR_WINDOW),
          .fore_color = toolkit::SystemColor(COLOR_WINDOWTEXT),
          .picture = tavolin::assets::help_picture(),
          .scale_mode = toolkit::ScaleMode::Twips,
          .auto_redraw = false,
          .tab_index = 0,
          .left = 0,
          .top = 0,
          .width = 9735,
          .height = 3615};
}

}  // namespace

TFrmAyarlar::TFrmAyarlar() : Form(FrmAyarlarSettings()), Picture1(*this, InformationPicture()) {}

// Made on the first call and kept for the rest of the process, so every caller shows the same
// form.
TFrmAyarlar& FrmAyarlar() {
  static TFrmAyarlar form;
  return form;
}
