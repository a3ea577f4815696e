// The OpenGL set-up of Form1: the descriptor handed to ChoosePixelFormat, the drawing state
// after a successful set-up, the two failure boxes that end the program, and SetupPalette.
#include "toolkit/app.h"
#include "toolkit/runtime_error.h"
#include "viewer/glinicializace.h"
#include "viewer_fixture.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using viewer_test::ViewerTest;

TEST_F(ViewerTest, SetUpLeavesTheFixedDrawingState) {
  GLfloat clear[4] = {};
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_EQ(clear[0], 0.0f);
  EXPECT_EQ(clear[1], 0.0f);
  EXPECT_EQ(clear[2], 0.0f);
  EXPECT_EQ(clear[3], 1.0f);
  GLdouble depth = 0;
  glGetDoublev(GL_DEPTH_CLEAR_VALUE, &depth);
  EXPECT_EQ(depth, 1.0);
  GLint shade = 0;
  glGetIntegerv(GL_SHADE_MODEL, &shade);
  EXPECT_EQ(shade, GL_FLAT);
  GLint depth_function = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &depth_function);
  EXPECT_EQ(depth_function, GL_LESS);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
}

// The set-up as the load ran it: the viewer state it was given and the one descriptor.
class SetUpTest : public ::testing::Test {};

TEST_F(SetUpTest, LoadStartsTheViewerState) {
  TForm1& form = viewer_test::ShownViewer();
  EXPECT_EQ(form.ModelScale, 0.6f);
  EXPECT_EQ(form.AngleX, 0.0f);
  EXPECT_EQ(form.AngleY, 0.0f);
  EXPECT_EQ(form.AngleZ, 0.0f);
  EXPECT_EQ(form.FieldOfView, 100);
  EXPECT_EQ(form.EyeX, 0.0f);
  EXPECT_EQ(form.EyeY, 0.0f);
  EXPECT_EQ(form.EyeZ, 18.0f);
  EXPECT_EQ(form.CenterX, 0.0f);
  EXPECT_EQ(form.CenterY, 0.0f);
  EXPECT_EQ(form.CenterZ, 0.0f);
  EXPECT_NE(wglGetCurrentContext(), nullptr);

  // One pixel format chosen and set, one texture size asked, the wheel hook installed, the
  // cursor hidden once, no message box; the program is off the task list.
  const wrapped::Calls& load = viewer_test::LoadRecord();
  EXPECT_EQ(load.chosen.size(), 1u);
  EXPECT_EQ(load.set_pixel_format_calls, 1);
  EXPECT_EQ(load.max_texture_size_queries, 1);
  ASSERT_EQ(load.procedure_writes.size(), 1u);
  EXPECT_EQ(load.procedure_writes[0], reinterpret_cast<LONG_PTR>(&GLinicializace::WheelWindowProc));
  ASSERT_EQ(load.show_cursor.size(), 1u);
  EXPECT_EQ(load.show_cursor[0], FALSE);
  EXPECT_TRUE(load.boxes.empty());
  EXPECT_FALSE(toolkit::App::TaskVisible());
  EXPECT_GE(load.frames.size(), 2u);  // the first resize: otoc, Pohled, paint steps
}

TEST(PixelFormat, DescriptorHasEveryFieldAsWanted) {
  PIXELFORMATDESCRIPTOR expected;
  std::memset(&expected, 0, sizeof expected);
  expected.nSize = 40;
  expected.nVersion = 2;
  expected.dwFlags = 0x21;
  expected.iPixelType = 0;
  expected.cColorBits = 24;
  expected.cDepthBits = 24;
  expected.iLayerType = 0;

  wrapped::reset();
  const HDC hdc = viewer_test::ShownViewer().Picture1.hDC();
  GLinicializace::SetupPixelFormat(hdc);
  ASSERT_EQ(wrapped::calls().chosen.size(), 1u);
  EXPECT_EQ(std::memcmp(&wrapped::calls().chosen[0], &expected, sizeof expected), 0);
  EXPECT_EQ(wrapped::calls().set_pixel_format_calls, 1);
}

TEST(PixelFormat, KeepsANonZeroModelScaleAndZeroesTheAngles) {
  TForm1& form = viewer_test::ShownViewer();
  form.ModelScale = 2.5f;
  form.AngleX = 3;
  form.AngleY = 4;
  form.AngleZ = 5;
  form.opengl_ayarlar1();
  EXPECT_EQ(form.ModelScale, 2.5f);
  EXPECT_EQ(form.AngleX, 0.0f);
  EXPECT_EQ(form.AngleY, 0.0f);
  EXPECT_EQ(form.AngleZ, 0.0f);
  viewer_test::RestartState(form);
}

// Death tests: each runs in a fresh process of this binary, which loads Form1 itself.
class SetUpFailureDeathTest : public ::testing::Test {
 protected:
  void SetUp() override { wrapped::reset(); }
};

TEST_F(SetUpFailureDeathTest, NoPixelFormatShowsTheFatalBoxOnceAndEnds) {
  EXPECT_EXIT(
      {
        wrapped::calls().echo = true;
        wrapped::calls().choose_answer = 0;
        Form1().Show();
        std::fprintf(stderr, "still running\n");
      },
      ::testing::ExitedWithCode(0),
      "^ChoosePixelFormat\nMessageBoxA\\[Fatal Error: Could not retrieve pixel format!\\]"
      "\\[Fatal Error In Tavolin\\]\\[16\\]\n$");
}

// A pixel-format index above 32767 does not fit the 16-bit index: the set-up's handler shows
// the contact message and ends; the texture is never loaded.
TEST_F(SetUpFailureDeathTest, IndexOverflowShowsTheContactBoxAndEnds) {
  EXPECT_EXIT(
      {
        wrapped::calls().echo = true;
        wrapped::calls().choose_answer = 40000;
        Form1().Show();
      },
      ::testing::ExitedWithCode(0),
      "^ChoosePixelFormat\nMessageBoxA\\[Hata Oluştu - [^]]+ Telefona bildire bildirebilirsiniz\\?\\]"
      "\\[Tavolin\\]\\[0\\]\n$");
}

TEST_F(SetUpFailureDeathTest, MissingRoutineShowsTheContactBoxAndEnds) {
  EXPECT_EXIT(
      {
        wrapped::calls().echo = true;
        wrapped::calls().choose_raises = true;
        Form1().Show();
      },
      ::testing::ExitedWithCode(0),
      "^ChoosePixelFormat\nMessageBoxA\\[Hata Oluştu - [^]]+ Telefona bildire bildirebilirsiniz\\?\\]"
      "\\[Tavolin\\]\\[0\\]\n$");
}

// SetupPalette, on descriptors answered by the test.
class SetupPaletteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wrapped::reset();
    hdc = viewer_test::ShownViewer().Picture1.hDC();
  }
  static PIXELFORMATDESCRIPTOR Described(DWORD flags, BYTE colour_bits) {
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = 40;
    pfd.nVersion = 1;
    pfd.dwFlags = flags;
    pfd.cColorBits = colour_bits;
    return pfd;
  }
  HDC hdc = nullptr;
};

TEST_F(SetupPaletteTest, TrueColourFormatMakesNoPalette) {
  GLinicializace::SetupPalette(hdc);  // the layer's own formats never need one
  wrapped::calls().described = Described(PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER, 8);
  GLinicializace::SetupPalette(hdc);
  EXPECT_TRUE(wrapped::calls().palettes.empty());
  EXPECT_TRUE(wrapped::calls().select_palette_background.empty());
  EXPECT_EQ(wrapped::calls().realize_calls, 0);
}

TEST_F(SetupPaletteTest, EightBitPaletteFormatGetsAGreyRamp) {
  wrapped::calls().described = Described(PFD_SUPPORT_OPENGL | PFD_NEED_PALETTE, 8);
  GLinicializace::SetupPalette(hdc);
  ASSERT_EQ(wrapped::calls().palettes.size(), 1u);
  EXPECT_EQ(wrapped::calls().palette_versions[0], 0x300);
  const auto& entries = wrapped::calls().palettes[0];
  ASSERT_EQ(entries.size(), 256u);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(entries[i].peRed, i);
    EXPECT_EQ(entries[i].peGreen, i);
    EXPECT_EQ(entries[i].peBlue, i);
    EXPECT_EQ(entries[i].peFlags, 0);
  }
  ASSERT_EQ(wrapped::calls().select_palette_background.size(), 1u);
  EXPECT_EQ(wrapped::calls().select_palette_background[0], FALSE);
  EXPECT_EQ(wrapped::calls().realize_calls, 1);
}

// More colour bits than the 256-entry record holds: the routine fails before any palette;
// from 31 bits on, 2 to that power no longer fits the 32-bit entry count (Overflow).
struct WidePalette {
  BYTE colour_bits;
  int error;
};

void PrintTo(const WidePalette& c, std::ostream* out) { *out << static_cast<int>(c.colour_bits) << " bits"; }

class WiderPaletteFormat : public SetupPaletteTest, public ::testing::WithParamInterface<WidePalette> {};

TEST_P(WiderPaletteFormat, FailsBeforeAnyPalette) {
  wrapped::calls().described = Described(PFD_SUPPORT_OPENGL | PFD_NEED_PALETTE, GetParam().colour_bits);
  try {
    GLinicializace::SetupPalette(hdc);
    ADD_FAILURE() << "no error raised";
  } catch (const toolkit::RuntimeError& e) {
    EXPECT_EQ(e.number(), GetParam().error);
  }
  EXPECT_TRUE(wrapped::calls().palettes.empty());
  EXPECT_TRUE(wrapped::calls().select_palette_background.empty());
}

INSTANTIATE_TEST_SUITE_P(ColourBits, WiderPaletteFormat,
                         ::testing::Values(WidePalette{9, toolkit::error::subscript_out_of_range},
                                           WidePalette{16, toolkit::error::subscript_out_of_range},
                                           WidePalette{30, toolkit::error::subscript_out_of_range},
                                           WidePalette{31, toolkit::error::overflow},
                                           WidePalette{32, toolkit::error::overflow},
                                           WidePalette{33, toolkit::error::overflow},
                                           WidePalette{64, toolkit::error::overflow},
                                           WidePalette{255, toolkit::error::overflow}),
                         [](const ::testing::TestParamInfo<WidePalette>& info) {
                           return "bits_" + std::to_string(info.param.colour_bits);
                         });

}  // namespace
