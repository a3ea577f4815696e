// The fixture of the in-process viewer tests: Form1 loaded and shown once per process on the
// test's virtual screen, both timers stopped (tests run the ticks themselves), and the
// viewer state put back to its start values before each test.
#pragma once

#include "toolkit/program.h"
#include "viewer/fare.h"
#include "viewer/form1.h"
#include "viewer/gldeklarace.h"
#include "wrapped_calls.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>

namespace viewer_test {

// What the platform saw while Form1 loaded and showed the first time.
inline wrapped::Calls& LoadRecord() {
  static wrapped::Calls record;
  return record;
}

// Shows Form1 the first time it is asked; later calls find it shown.
inline TForm1& ShownViewer() {
  static const bool shown = [] {
    TForm1& form = Form1();
    wrapped::reset();
    form.Show();
    LoadRecord() = wrapped::calls();
    form.Timer1.Enabled(false);
    form.Timer2.Enabled(false);
    for (int i = 0; i < 5; ++i) toolkit::DoEvents();
    return true;
  }();
  (void)shown;
  return Form1();
}

// The start values of the viewer state, the help picture hidden, the cursor point at 0.
inline void RestartState(TForm1& form) {
  form.FieldOfView = 100;
  form.ModelScale = 0.6f;
  form.AngleX = form.AngleY = form.AngleZ = 0;
  form.EyeX = form.EyeY = 0;
  form.EyeZ = 18;
  form.LastMouseX = form.LastMouseY = 0;
  form.IdleTicks = 0;
  Fare::CursorPoint = {0, 0};
  GLdeklarace::FirstActiveWindow = nullptr;
  form.Picture2.Visible(false);
  form.otoc();
  form.Pohled();
  form.Picture1_Paint();
}

class ViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wrapped::reset();
    form = &ShownViewer();
    // A death test's child process took the focus and left: take it back.
    SetForegroundWindow(form->hWnd());
    RestartState(*form);
    toolkit::DoEvents();
    wrapped::forget_records();
  }

  int frames() const { return static_cast<int>(wrapped::calls().frames.size()); }

  TForm1* form = nullptr;
};

// The host folder that "C:\" maps to for this process.
inline std::filesystem::path DriveC() { return std::getenv("TAVOLIN_DRIVE_C"); }

// The vertical field of view (degrees) of a perspective projection matrix.
inline double FieldOfViewOf(const std::array<GLdouble, 16>& projection) {
  return 2 * std::atan(1 / projection[5]) * 180 / 3.14159265358979323846;
}

}  // namespace viewer_test
