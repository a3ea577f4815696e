// Form1, the panorama viewer: a borderless topmost window over the whole screen whose
// picture box Picture1 carries the OpenGL sphere. Its controls, the viewer state that every
// part of the viewer shares, its events and its methods; the process has one Form1, reached
// through Form1().
#pragma once

#include "platform/opengl.h"
#include "toolkit/form.h"
#include "toolkit/label.h"
#include "toolkit/picture_box.h"
#include "toolkit/timer.h"

#include <cstdint>
#include <vector>

class TForm1 : public toolkit::Form {
 public:
  TForm1();

  // Controls, in stacking order: among controls of one container the first lies in front.
  toolkit::Timer Timer1;
  toolkit::PictureBox Picture2;  // the help picture
  toolkit::PictureBox Picture1;  // the drawing surface
  toolkit::Timer Timer2;
  toolkit::PictureBox Foto_Orta_Mesaj;   // the banner shown with the 2048x2048 panorama
  toolkit::PictureBox Foto_Dusuk_Mesaj;  // the banner shown with the 1024x1024 panorama
  toolkit::PictureBox Foto_Kucuk;        // the 1024x1024 panorama, never shown
  toolkit::PictureBox Foto_Buyuk;        // the 2048x2048 panorama, never shown
  toolkit::Label Label1;                 // the key hint, under Picture1: never seen

  // Viewer state; all zero (no elements) until the load event and the OpenGL set-up.
  std::int32_t FieldOfView = 0;  // whole degrees, within 60 to 120
  float ModelScale = 0;          // within 0.00321 to 9.99999
  float AngleX = 0;              // degrees, never wrapped
  float AngleY = 0;
  float AngleZ = 0;
  float EyeX = 0, EyeY = 0, EyeZ = 0;
  float CenterX = 0, CenterY = 0, CenterZ = 0;
  float LastMouseX = 0, LastMouseY = 0;
  std::int16_t IdleTicks = 0;  // Timer1 ticks since the last key or mouse move, at most 3500
  std::vector<std::int32_t> TextureNames;

  // The form's events.
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Resize() override;
  void Form_Deactivate() override;
  void Form_Unload(std::int16_t& Cancel) override;
  void Form_Terminate() override;

  // The controls' events. The key-down and mouse-move handlers of the six picture boxes
  // are alike: every key goes to key_isle, every mouse move is one look step.
  void Picture1_Paint();  // the paint steps: record display list 1 while running it, swap
  void Timer1_Timer();    // one tick of the idle script
  void Timer2_Timer();    // hides the banners, once
  void Picture1_KeyDown(std::int16_t& KeyCode, std::int16_t Shift);
  void Picture2_KeyDown(std::int16_t& KeyCode, std::int16_t Shift);
  void Foto_Orta_Mesaj_KeyDown(std::int16_t& KeyCode, std::int16_t Shift);
  void Foto_Dusuk_Mesaj_KeyDown(std::int16_t& KeyCode, std::int16_t Shift);
  void Foto_Kucuk_KeyDown(std::int16_t& KeyCode, std::int16_t Shift);
  void Foto_Buyuk_KeyDown(std::int16_t& KeyCode, std::int16_t Shift);
  void Picture1_MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y);
  void Picture2_MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y);
  void Foto_Orta_Mesaj_MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y);
  void Foto_Dusuk_Mesaj_MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y);
  void Foto_Kucuk_MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y);
  void Foto_Buyuk_MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y);

  // Methods.
  void opengl_ayarlar1();  // the OpenGL set-up on Picture1, ending with LoadGLTextures
  void Objekt();           // issues the panorama sphere
  void otoc();             // model-view matrix from the angles and scale, then the paint steps
  void RedrawFromList();   // model-view matrix, display list 1, buffer swap
  void Pohled();           // viewport and projection, then kamera
  void kamera();           // perspective and look-at onto the current matrix
  bool LoadGLTextures();   // picks, round-trips and uploads the panorama; true in every case
  void key_isle(std::int16_t& KeyCode);
  void opengl_hareket(LONG& X, LONG& Y);  // one mouse-look step (32-bit, as POINT holds them)
  void scroll_move(std::int32_t wParam);                  // one wheel zoom step
  void ekran_koruyucu_yap();  // copies the program into the system folder (shell/install.cpp)

  // Removes the wheel hook, shows the cursor and ends the process.
  [[noreturn]] void OrderlyStop();

 private:
  // Keyboard commands (keyboard.cpp).
  void ShowHelpPicture();
  void HideHelpPicture();
  void EscapeKey();
  void WidestView();
  void WidenView();
  void NarrowView();
  void EnlargeModel();
  void ShrinkModel();
  void TurnAboutX(double degrees);
  void TurnAboutY(double degrees);
  // Lighting presets F3 to F8 (lighting.cpp).
  void ApplyLightingPreset(std::int16_t KeyCode);
  // The redraw after a change of the field of view, the scale or the size.
  void RedrawWithProjection();
};

// The one viewer window of the process.
TForm1& Form1();
