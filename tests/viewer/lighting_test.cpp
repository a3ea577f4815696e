// The lighting presets F3 to F8, read back from OpenGL after each, in one sequence: F3
// before any other, the single-colour lights, the values chosen for the components that the
// presets left open, F8's further settings lasting through F4, and F3 turning lighting off.
#include "viewer_fixture.h"

#include <array>

namespace {

using viewer_test::ViewerTest;
using Colour = std::array<GLfloat, 4>;

// Reads one GL_LIGHT0 parameter into four zero-initialised floats.
Colour Light0(GLenum which) {
  Colour c{};
  glGetLightfv(GL_LIGHT0, which, c.data());
  return c;
}

void ExpectLight0(const Colour& ambient, const Colour& diffuse, const Colour& specular) {
  EXPECT_EQ(Light0(GL_AMBIENT), ambient);
  EXPECT_EQ(Light0(GL_DIFFUSE), diffuse);
  EXPECT_EQ(Light0(GL_SPECULAR), specular);
}

// Lighting and both lights are expected to be on together or off together.
void ExpectLighting(bool on) {
  EXPECT_EQ(glIsEnabled(GL_LIGHTING), on ? GL_TRUE : GL_FALSE);
  EXPECT_EQ(glIsEnabled(GL_LIGHT0), on ? GL_TRUE : GL_FALSE);
  EXPECT_EQ(glIsEnabled(GL_LIGHT1), on ? GL_TRUE : GL_FALSE);
}

// These are the settings that F8 turns on and that later presets leave in place.
void ExpectColourMaterialSettings() {
  EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));
  EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  GLfloat width = 0;
  glGetFloatv(GL_LINE_WIDTH, &width);
  EXPECT_EQ(width, 0.5f);
  GLfloat shininess = 0;
  glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
  EXPECT_EQ(shininess, 128.0f);
  GLint face = 0, mode = 0, source = 0, destination = 0, hint = 0, shade = 0;
  glGetIntegerv(GL_COLOR_MATERIAL_FACE, &face);
  glGetIntegerv(GL_COLOR_MATERIAL_PARAMETER, &mode);
  glGetIntegerv(GL_BLEND_SRC, &source);
  glGetIntegerv(GL_BLEND_DST, &destination);
  glGetIntegerv(GL_LINE_SMOOTH_HINT, &hint);
  glGetIntegerv(GL_SHADE_MODEL, &shade);
  EXPECT_EQ(face, GL_FRONT_AND_BACK);
  EXPECT_EQ(mode, GL_AMBIENT_AND_DIFFUSE);
  EXPECT_EQ(source, GL_SRC_ALPHA);
  EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
  EXPECT_EQ(hint, GL_DONT_CARE);
  EXPECT_EQ(shade, GL_FLAT);
  // GL_POLYGON_MODE returns two values, one for front faces and one for back faces, so the array
  // holds two; only the front value is checked.
  GLint polygon_modes[2] = {};
  glGetIntegerv(GL_POLYGON_MODE, polygon_modes);
  EXPECT_EQ(polygon_modes[0], GL_FILL);
}

class LightingTest : public ViewerTest {
 protected:
  // Runs a preset; each redraws once (inside otoc) and leaves the projection current.
  void Preset(std::int16_t key) {
    // Clears the recorded calls so that frames() counts this preset alone, and sets IdleTicks to
    // 77 so the reset to 0 is visible.
    wrapped::forget_records();
    form->IdleTicks = 77;
    form->key_isle(key);
    EXPECT_EQ(frames(), 1);
    EXPECT_EQ(form->IdleTicks, 0);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_PROJECTION);
  }
};

// The blocks depend on their order, because GL state carries from one preset to the next: F3 runs
// first on the fresh context, and the later F4 and F3 runs see F8's settings.
TEST_F(LightingTest, PresetsInSequence) {
  {
    SCOPED_TRACE("F3 before any other preset");
    Preset(VK_F3);
    ExpectLighting(false);
  }
  {
    SCOPED_TRACE("F4");
    Preset(VK_F4);
    ExpectLighting(true);
    ExpectLight0({0, 11, 0, 0}, {0, 100, 0, 0}, {0, 0, 0, 0});
    // A second F4 gives the same values, so the preset sets the light and does not add to it.
    Preset(VK_F4);  // again: the same state
    ExpectLighting(true);
    ExpectLight0({0, 11, 0, 0}, {0, 100, 0, 0}, {0, 0, 0, 0});
    // Before F8, F4 leaves colour material off.
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
  }
  {
    SCOPED_TRACE("F5");
    Preset(VK_F5);
    ExpectLighting(true);
    ExpectLight0({11, 0, 0, 0}, {100, 0, 0, 0}, {0, 0, 0, 0});
  }
  {
    SCOPED_TRACE("F6");
    Preset(VK_F6);
    ExpectLighting(true);
    ExpectLight0({0, 0, 25, 5}, {0, 0, 100, 5}, {0, 0, 0, 5});
  }
  {
    SCOPED_TRACE("F7: red and green given, blue 0 and alpha 1 chosen");
    Preset(VK_F7);
    ExpectLighting(true);
    ExpectLight0({55, 255, 0, 1}, {1000, 1000, 0, 1}, {1000, 1000, 0, 1});
  }
  {
    SCOPED_TRACE("F8: the given reds and greens, a cyan light chosen for the rest");
    Preset(VK_F8);
    ExpectLighting(true);
    ExpectLight0({0, 0.2f, 0.2f, 1}, {0, 0.8f, 0.8f, 1}, {0.8f, 0, 0, 1});
    ExpectColourMaterialSettings();
  }
  {
    SCOPED_TRACE("F4 after F8 keeps F8's further settings");
    Preset(VK_F4);
    ExpectLight0({0, 11, 0, 0}, {0, 100, 0, 0}, {0, 0, 0, 0});
    ExpectColourMaterialSettings();
  }
  {
    SCOPED_TRACE("F3 after the others: lighting off, F8's settings stay");
    Preset(VK_F3);
    ExpectLighting(false);
    // After the other presets, F3 also leaves every component of light 0 at zero.
    ExpectLight0({0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0});
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
  }
  // Put the context back as the set-up left it, for the tests that follow.
  glDisable(GL_COLOR_MATERIAL);
  glDisable(GL_BLEND);
  glDisable(GL_NORMALIZE);
  glDisable(GL_LINE_SMOOTH);
  // F8 set the line width to 0.5; this restores the OpenGL default of 1.
  glLineWidth(1);
}

}  // namespace
