// Forms: top-level windows of the program with their design settings, their controls and
// their events. A system form derives from Form, declares its controls as members (each
// given *this or a picture box as its container) and overrides the events it handles:
//
//   class TForm1 : public toolkit::Form {
//    public:
//     TForm1() : Form({.caption = "...", .border = toolkit::FormBorder::None, ...}) {}
//     toolkit::PictureBox Picture1{*this, {.border = toolkit::BoxBorder::None, ...}};
//    private:
//     void Form_Load() override;
//   };
//
// Lifecycle: Load() makes the window (hidden) and the controls' windows, starts the enabled
// timers, then raises Form_Load (no Form_Resize while it runs, whatever it does to the
// size). MakeWindow() makes the form's own window alone, hidden and captioned, for a caller
// that needs it known to other programs before Form_Load runs; the form is not loaded yet,
// and Load() goes on with that window. Show() loads first when needed, shows the window,
// raises Form_Resize, then Form_Activate when the window is active. Unload() raises
// Form_Unload; unless Cancel is set non-zero, the timers stop and the windows are destroyed
// and the form is no longer loaded. Form_Terminate comes when the program's loop ends (no
// form loaded any more), for every form that was loaded during the run; End() skips it. A
// close request to the window (its close button, or WM_CLOSE sent from outside) runs
// Unload(). Form_Activate comes when the form becomes the program's active form;
// Form_Deactivate only when activation passes to another form of the program (not to
// another program). Every event runs guarded: an error that the handler does not catch gets
// the run-time error report and ends the process.
#pragma once

#include "platform/win32.h"
#include "toolkit/appearance.h"
#include "toolkit/container.h"
#include "toolkit/scale.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace toolkit {

enum class FormBorder {
  None,         // no title bar, no frame, no control box
  FixedSingle,  // title bar with icon, caption and close button; no resizing, no min/max
  Sizable,      // title bar, resizable frame, minimise and maximise buttons
};
enum class WindowState { Normal, Maximized };
enum class StartUpPosition { Manual, CenterScreen };

// Design-time settings of a form. The place is in twips: left and top of the window on the
// screen, width and height of its client area.
struct FormSettings {
  std::string caption{};
  FormBorder border = FormBorder::Sizable;
  WindowState window_state = WindowState::Normal;
  ScaleMode scale_mode = ScaleMode::Twips;
  bool show_in_taskbar = true;
  bool key_preview = false;  // Form_KeyDown sees every key before the focused control
  bool auto_redraw = false;  // accepted; the form redraws its background and labels anyway
  COLORREF back_color = SystemColor(COLOR_BTNFACE);
  Font font{};                            // the form's own font (no control inherits it)
  std::span<const std::uint8_t> icon{};   // ICO file bytes; empty: no icon
  StartUpPosition start_up_position = StartUpPosition::Manual;
  double left = 0;
  double top = 0;
  double width = 4800;
  double height = 3600;
};

class Form : public Container {
 public:
  explicit Form(FormSettings settings);
  virtual ~Form();

  void Load();
  // The form's window, made hidden when there is none; no control, timer or event comes with it.
  HWND MakeWindow();
  void Show();
  void Hide();
  void Unload();
  bool Loaded() const { return loaded_; }
  bool Visible() const;

  // The form's window; loads the form first when it is not loaded.
  HWND hWnd() override;

  const std::string& Caption() const { return settings_.caption; }
  void Caption(const std::string& caption);
  WindowState CurrentWindowState() const { return settings_.window_state; }

  // Own place and size of the window on the screen, in twips (outer size; for a form
  // without border that is the client size). Setting moves or resizes the window; a
  // change of size while shown raises Form_Resize. These load the form when needed.
  double Left();
  double Top();
  double Width();
  double Height();
  void Left(double twips);
  void Top(double twips);
  void Width(double twips);
  void Height(double twips);
  void Move(double left, double top);
  void Move(double left, double top, double width, double height);

  // Client size in the form's scale.
  double ScaleWidth();
  double ScaleHeight();
  ScaleMode CurrentScaleMode() const { return settings_.scale_mode; }

 protected:
  // The events; the defaults do nothing.
  virtual void Form_Load() {}
  virtual void Form_Activate() {}
  virtual void Form_Deactivate() {}
  virtual void Form_Resize() {}
  virtual void Form_Unload(std::int16_t& /*Cancel*/) {}
  virtual void Form_Terminate() {}
  // With key preview on: every key-down of a control of this form comes here first;
  // setting KeyCode to 0 keeps it from the control.
  virtual void Form_KeyDown(std::int16_t& /*KeyCode*/, std::int16_t /*Shift*/) {}

 private:
  friend class PictureBox;
  friend class Timer;
  friend struct PictureBoxEvents;  // keys of the form's picture boxes (picture_box.cpp)
  friend struct FormEvents;  // the window procedure and the program loop (form.cpp, program.cpp)

  HWND WindowIfMade() const override { return hwnd_; }
  int InsideOrigin() const override { return 0; }
  void CreateFormWindow();
  void DestroyFormWindow();
  void ApplyIcon();
  void RaiseResizeIfChanged();
  void Activated();
  void PaintForm();
  void DispatchTimer(UINT_PTR id);
  void PreviewKey(std::int16_t& key_code, std::int16_t shift);
  void FocusFirstControl();
  void ActivationChanged(bool active);
  void ApplyTaskVisible(bool task_visible);
  void WindowDestroyed();
  void SetOuterPixels(int left, int top, int width, int height);
  RECT OuterPixels() const;

  FormSettings settings_;
  HWND hwnd_ = nullptr;
  bool loaded_ = false;
  bool loading_ = false;
  bool showing_ = false;
  bool activate_pending_ = false;
  bool unloading_ = false;
  bool ever_loaded_ = false;  // loaded since the last Form_Terminate
  SIZE last_client_size_{-1, -1};
  HICON icon_ = nullptr;
  HWND focus_to_restore_ = nullptr;  // the control that had the focus last
  std::vector<Timer*> timers_;
};

}  // namespace toolkit
