// Form1's window, controls and own events: load, activate, resize, the orderly stop on
// deactivate, unload and terminate, and Timer2, which takes the notice banner away.
#include "viewer/form1.h"

#include "assets/assets.h"
#include "toolkit/app.h"
#include "toolkit/program.h"
#include "toolkit/screen.h"
#include "viewer/glinicializace.h"

namespace {

using toolkit::BoxBorder;
using toolkit::PictureBoxSettings;

// Sets the form up borderless, maximised and missing from the taskbar, with pixel coordinates. The
// 12000 by 7665 size is only the design size, because Form_Load later stretches the window over
// the whole screen.
toolkit::FormSettings Form1Settings() {
  return {
      .caption = "Tavolin Ekran Koruyucusu",
      .border = toolkit::FormBorder::None,
      .window_state = toolkit::WindowState::Maximized,
      .scale_mode = toolkit::ScaleMode::Pixels,
      .show_in_taskbar = false,
      .key_preview = true,
      .auto_redraw = true,
      .back_color = toolkit::SystemColor(COLOR_WINDOW),
      .font = {},
      .icon = tavolin::assets::icon(),
      .start_up_position = toolkit::StartUpPosition::CenterScreen,
      .width = 12000,
      .height = 7665,
  };
}

// A hidden picture box holding one of the embedded pictures, at its design place in twips.
PictureBoxSettings HiddenPicture(std::span<const std::uint8_t> picture, BoxBorder border,
                                 double left, double top, double width, double height) {
  return {.border = border, .visible = false, .picture = picture,
          .left = left, .top = top, .width = width, .height = height};
}

}  // namespace

// The controls are built in the order the class declares them. That order puts Picture1 before
// Timer2, the two banners and the two panoramas, which take it as their container. Declaring any
// of those above Picture1 would hand them a Picture1 that is not yet built.
TForm1::TForm1()
    : Form(Form1Settings()),
      Timer1(*this, {.interval = 1, .enabled = true}),
      Picture2(*this, HiddenPicture(tavolin::assets::help_picture(), BoxBorder::FixedSingle,
                                    0, 5280, 9780, 4380)),
      Picture1(*this, {.border = BoxBorder::None,
                       .visible = true,
                       .picture = {},
                       .scale_mode = toolkit::ScaleMode::Pixels,
                       .mouse_pointer = toolkit::MousePointer::Blank,
                       .left = 0, .top = 0, .width = 12000, .height = 7665}),
      Timer2(Picture1, {.interval = 5000, .enabled = true}),
      Foto_Orta_Mesaj(Picture1, HiddenPicture(tavolin::assets::banner_medium(),
                                              BoxBorder::FixedSingle, 0, 3840, 9150, 1200)),
      Foto_Dusuk_Mesaj(Picture1, HiddenPicture(tavolin::assets::banner_low(),
                                               BoxBorder::FixedSingle, 0, 2400, 9150, 1200)),
      Foto_Kucuk(Picture1, HiddenPicture(tavolin::assets::panorama_1024(), BoxBorder::FixedSingle,
                                         3360, 480, 2655, 1815)),
      Foto_Buyuk(Picture1, HiddenPicture(tavolin::assets::panorama_2048(), BoxBorder::FixedSingle,
                                         0, 0, 3255, 2295)),
      Label1(*this, {.caption = "F1 = Yardım - F10 Çıkış",
                     .auto_size = true,
                     .back_style = toolkit::BackStyle::Transparent,
                     .fore_color = RGB(0, 0, 0),
                     .font = {},
                     .left = 0, .top = 120, .width = 1665, .height = 195}) {
  // Every handler captures this. That stays valid for the whole process because the only TForm1 is
  // the function-local static in Form1().
  Timer1.Tick = [this] { Timer1_Timer(); };
  Timer2.Tick = [this] { Timer2_Timer(); };
  Picture1.Paint = [this] { Picture1_Paint(); };

  Picture1.KeyDown = [this](std::int16_t& k, std::int16_t s) { Picture1_KeyDown(k, s); };
  Picture2.KeyDown = [this](std::int16_t& k, std::int16_t s) { Picture2_KeyDown(k, s); };
  Foto_Orta_Mesaj.KeyDown = [this](std::int16_t& k, std::int16_t s) { Foto_Orta_Mesaj_KeyDown(k, s); };
  Foto_Dusuk_Mesaj.KeyDown = [this](std::int16_t& k, std::int16_t s) { Foto_Dusuk_Mesaj_KeyDown(k, s); };
  Foto_Kucuk.KeyDown = [this](std::int16_t& k, std::int16_t s) { Foto_Kucuk_KeyDown(k, s); };
  Foto_Buyuk.KeyDown = [this](std::int16_t& k, std::int16_t s) { Foto_Buyuk_KeyDown(k, s); };

  Picture1.MouseMove = [this](std::int16_t b, std::int16_t s, float x, float y) { Picture1_MouseMove(b, s, x, y); };
  Picture2.MouseMove = [this](std::int16_t b, std::int16_t s, float x, float y) { Picture2_MouseMove(b, s, x, y); };
  Foto_Orta_Mesaj.MouseMove = [this](std::int16_t b, std::int16_t s, float x, float y) {
    Foto_Orta_Mesaj_MouseMove(b, s, x, y);
  };
  Foto_Dusuk_Mesaj.MouseMove = [this](std::int16_t b, std::int16_t s, float x, float y) {
    Foto_Dusuk_Mesaj_MouseMove(b, s, x, y);
  };
  Foto_Kucuk.MouseMove = [this](std::int16_t b, std::int16_t s, float x, float y) { Foto_Kucuk_MouseMove(b, s, x, y); };
  Foto_Buyuk.MouseMove = [this](std::int16_t b, std::int16_t s, float x, float y) { Foto_Buyuk_MouseMove(b, s, x, y); };
}

// Built on the first call; WheelWindowProc also reaches the form through here.
TForm1& Form1() {
  static TForm1 form;
  return form;
}

// Until the Move at the end, the window is shrunk to nothing. The eye starts at (0, 0, 18) and
// looks at the origin, since the Center values stay 0. The wheel hook goes in only after
// opengl_ayarlar1, so a wheel zoom always finds a current context. The ShowCursor(FALSE) here is
// balanced by ShowCursor(TRUE) in OrderlyStop.
void TForm1::Form_Load() {
  Height(0);
  Width(0);
  EyeX = 0;
  EyeY = 0;
  EyeZ = 18;
  FieldOfView = 100;
  opengl_ayarlar1();
  GLinicializace::HookWheel(Picture1.hWnd());
  toolkit::App::set_TaskVisible(false);
  ShowCursor(FALSE);
  Move(0, 0, toolkit::Screen.Width(), toolkit::Screen.Height());
}

// Puts the form on top without activating it, moving it or resizing it. Picture1 is then focused
// so that its key handler receives the keys.
void TForm1::Form_Activate() {
  // In front, place and size kept.
  constexpr UINT kFlags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW;
  SetWindowPos(hWnd(), HWND_TOPMOST, 0, 0, 0, 0, kFlags);
  Picture1.SetFocus();
}

// W and H are in pixels. Picture1 is resized first so that the projection redraw sees the new
// size.
void TForm1::Form_Resize() {
  const double W = ScaleWidth();
  const double H = ScaleHeight();
  Picture1.Width(W);
  Picture1.Height(H);
  RedrawWithProjection();
  // Both banners lie centred, 610 by 80 pixels, whether they show or not.
  for (toolkit::PictureBox* banner : {&Foto_Dusuk_Mesaj, &Foto_Orta_Mesaj}) {
    // On a 1920 by 1080 form, each banner lands at left 655 and top 500.
    banner->Left(W / 2 - 305);
    banner->Top(H / 2 - 40);
    banner->Width(610);
    banner->Height(80);
  }
}

// All three ends run OrderlyStop, which never returns. Cancel is therefore never set, and an
// unload cannot be refused.
void TForm1::Form_Deactivate() { OrderlyStop(); }

void TForm1::Form_Unload(std::int16_t& /*Cancel*/) { OrderlyStop(); }

void TForm1::Form_Terminate() { OrderlyStop(); }

// Runs on Timer2's first tick. Disabling the timer keeps the banners from being hidden again, and
// refocusing keeps the keys going to Picture1.
void TForm1::Timer2_Timer() {
  Foto_Orta_Mesaj.Visible(false);
  Foto_Dusuk_Mesaj.Visible(false);
  Timer2.Enabled(false);
  Timer1.Enabled(true);  // has run since the load; this starts nothing
  Picture1.SetFocus();
}

// The hook is removed first, while Picture1's window still exists. If the hook never went in,
// UnhookWheel does nothing.
void TForm1::OrderlyStop() {
  GLinicializace::UnhookWheel(Picture1.hWnd());
  ShowCursor(TRUE);
  toolkit::End();
}

// Every key of the six picture boxes goes to key_isle; the shift state is not used.
void TForm1::Picture1_KeyDown(std::int16_t& KeyCode, std::int16_t) { key_isle(KeyCode); }
void TForm1::Picture2_KeyDown(std::int16_t& KeyCode, std::int16_t) { key_isle(KeyCode); }
void TForm1::Foto_Orta_Mesaj_KeyDown(std::int16_t& KeyCode, std::int16_t) { key_isle(KeyCode); }
void TForm1::Foto_Dusuk_Mesaj_KeyDown(std::int16_t& KeyCode, std::int16_t) { key_isle(KeyCode); }
void TForm1::Foto_Kucuk_KeyDown(std::int16_t& KeyCode, std::int16_t) { key_isle(KeyCode); }
void TForm1::Foto_Buyuk_KeyDown(std::int16_t& KeyCode, std::int16_t) { key_isle(KeyCode); }
