// The preview form FrmÖnizleme: its design settings, the load event that hooks the picture
// box and hands it to the host window, the timer that unloads the form once the box is
// given back or the host has gone, and the unload event that removes the hook.
#include "shell/frm_onizleme.h"

#include "assets/assets.h"
#include "shell/ekran_koru_yordam.h"
#include "toolkit/runtime_error.h"

#include <limits>

namespace {

constexpr COLORREF black = RGB(0, 0, 0);
constexpr COLORREF white = RGB(255, 255, 255);
constexpr COLORREF red = RGB(255, 0, 0);

// All labels use Times New Roman with the Turkish character set, so text such as "Önizleme" keeps
// its letters.
toolkit::Font times_new_roman(double size, bool bold = false, bool italic = false) {
  return {.name = "Times New Roman", .size = size, .bold = bold, .italic = italic,
          .charset = TURKISH_CHARSET};
}

// The labels are transparent so the black of the box or form shows behind the text; only caption,
// colour, font and place differ between them.
toolkit::LabelSettings label(std::string caption, COLORREF color, toolkit::Font font, double left,
                             double top, double width, double height) {
  return {.caption = std::move(caption), .auto_size = true,
          .back_style = toolkit::BackStyle::Transparent, .fore_color = color,
          .font = std::move(font), .left = left, .top = top, .width = width, .height = height};
}

// A product of two 32-bit integers as 32-bit integer arithmetic gives it: Overflow when
// it does not fit.
std::int32_t long_product(std::int32_t a, std::int32_t b) {
  // Two 32-bit factors cannot overflow 64 bits, so the range test sees the true product. For
  // example, 2000 pixels × 15 twips gives 30000 and fits, while 200000000 × 15 gives 3000000000,
  // which exceeds 2147483647 and raises Overflow.
  const std::int64_t product = static_cast<std::int64_t>(a) * b;
  if (product < std::numeric_limits<std::int32_t>::min() ||
      product > std::numeric_limits<std::int32_t>::max())
    toolkit::raise_error(toolkit::error::overflow);
  return static_cast<std::int32_t>(product);
}

toolkit::FormSettings FrmÖnizlemeSettings() {
  return {.caption = EkranKoruYordam::instance_caption,
          .border = toolkit::FormBorder::None,
          .scale_mode = toolkit::ScaleMode::Twips,
          .show_in_taskbar = false,
          .auto_redraw = false,
          .back_color = black,
          .font = {.name = "MS Sans Serif", .size = 9.75, .bold = true, .charset = TURKISH_CHARSET},
          .icon = tavolin::assets::icon(),
          .left = 1470,
          .top = 4710,
          .width = 2370,
          .height = 2265};
}

toolkit::PictureBoxSettings PreviewBox() {
  return {.border = toolkit::BoxBorder::None,
          .visible = true,
          .back_color = black,
          .picture = {},
          .scale_mode = toolkit::ScaleMode::Twips,
          .auto_redraw = false,
          .left = 120,
          .top = 0,
          .width = 2055,
          .height = 1680};
}

}  // namespace

TFrmÖnizleme::TFrmÖnizleme()
    : Form(FrmÖnizlemeSettings()),
      Timer1(*this, {.interval = 400, .enabled = true}),
      Picture1(*this, PreviewBox()),
      Label1{{Picture1, label("Tavolin", white, times_new_roman(14.25), 480, 0, 1335, 315)},
             {Picture1, label("", white, times_new_roman(14.25), 480, 240, 1260, 315)},
             {*this, label("", white, times_new_roman(14.25, true, true), 0, 0, 75, 330)},
             {Picture1, label("Ekran Koruyucu", white, times_new_roman(9.75), 480, 720, 1305, 225)},
             {Picture1, label("Önizleme", red, times_new_roman(14.25, true), 240, 1320, 1635, 330)},
             {Picture1, label("( Ver.1.0.0.3 )", white, times_new_roman(9.75), 600, 960, 1020, 225)}} {
  // The timer starts enabled with a 400 ms interval, and from construction on each tick runs
  // Timer1_Timer.
  Timer1.Tick = [this] { Timer1_Timer(); };
}

void TFrmÖnizleme::Form_Load() {
  using namespace EkranKoruYordam;
  // The hook is installed while the box is still this form's child, before SetParent hands it to
  // the host.
  HookPreview(Picture1.hWnd());
  GetClientRect(HostWindowHandle(), &HostClientRect);
  // The host's client area is in pixels, but Move works in the form's twips. A 152 × 112 pixel
  // area with 15 twips per pixel becomes 2280 × 1680 twips, and a product beyond 32 bits raises
  // Overflow.
  Picture1.Move(0, 0, long_product(HostClientRect.right - HostClientRect.left, TwipsX),
                long_product(HostClientRect.bottom - HostClientRect.top, TwipsY));
  SetParent(Picture1.hWnd(), HostWindowHandle());
  // Set only after the box is placed, because the timer unloads the form as soon as this reads
  // false.
  PreviewAttached = truth_true;
}

void TFrmÖnizleme::Timer1_Timer() {
  using namespace EkranKoruYordam;
  const BOOL host_alive = IsWindow(HostWindowHandle());
  // The form stays while the box is attached and the host window exists; once PreviewAttached is
  // cleared or the host is gone, the next tick unloads it.
  if (PreviewAttached != truth_false && host_alive != 0) return;
  Unload();
}

void TFrmÖnizleme::Form_Unload(std::int16_t& /*Cancel*/) {
  // Cancel is left as it came, so the unload goes ahead, and the hook comes off through the same
  // box handle that Form_Load hooked.
  EkranKoruYordam::UnhookPreview(Picture1.hWnd());
}

TFrmÖnizleme& FrmÖnizleme() {
  // Built on the first call, so Main's "/P" branch and any later caller share one form.
  static TFrmÖnizleme form;
  return form;
}
