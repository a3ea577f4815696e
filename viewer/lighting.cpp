// Form1's lighting presets F3 to F8: one table of every value they hand OpenGL, and the
// steps that apply a preset and redraw with otoc, then Pohled.
//
// Some colours of F3, F7 and F8 were once read past the end of a four-value scratch array,
// so only some of their components were defined (marked "given" below). The others are
// fixed here: F3's colours are all 0 (they never show, lighting stays off); F7 is a
// saturated yellow (blue 0, alpha 1); F8 lights with cyan (green and blue 0.2 ambient, 0.8
// diffuse, alpha 1) and its specular and material colours take blue 0 and alpha 1.
#include "viewer/form1.h"

#include <algorithm>
#include <array>

namespace {

using Colour = std::array<GLfloat, 4>;  // red, green, blue, alpha

struct LightingPreset {
  std::int16_t key_code;
  bool lighting_on;  // GL_LIGHTING, GL_LIGHT0 and GL_LIGHT1 enabled, or all three disabled
  Colour ambient;    // GL_LIGHT0's colours
  Colour diffuse;
  Colour specular;
  bool colour_material;  // F8's colour-material tracking and further settings
};

constexpr std::array<LightingPreset, 6> kPresets = {{
    // key    on     ambient                diffuse                      specular
    {VK_F3, false, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, false},  // given: red 0 of each
    {VK_F4, true, {0, 11, 0, 0}, {0, 100, 0, 0}, {0, 0, 0, 0}, false},
    {VK_F5, true, {11, 0, 0, 0}, {100, 0, 0, 0}, {0, 0, 0, 0}, false},
    {VK_F6, true, {0, 0, 25, 5}, {0, 0, 100, 5}, {0, 0, 0, 5}, false},
    // given: red and green of each colour
    {VK_F7, true, {55, 255, 0, 1}, {1000, 1000, 0, 1}, {1000, 1000, 0, 1}, false},
    // given: red 0 of ambient and diffuse; red 0.8 and green 0 of specular
    {VK_F8, true, {0, 0.2f, 0.2f, 1}, {0, 0.8f, 0.8f, 1}, {0.8f, 0, 0, 1}, true},
}};

// F8's front material: ambient (given: red 2, green 3) and shininess.
constexpr Colour kF8MaterialAmbient = {2, 3, 0, 1};
constexpr GLfloat kF8Shininess = 128;

void SwitchLighting(bool on) {
  for (const GLenum capability : {GL_LIGHTING, GL_LIGHT0, GL_LIGHT1}) {
    if (on) {
      glEnable(capability);
    } else {
      glDisable(capability);
    }
  }
}

void ColourMaterialSettings() {
  glMaterialfv(GL_FRONT, GL_AMBIENT, kF8MaterialAmbient.data());
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glMaterialfv(GL_FRONT, GL_SHININESS, &kF8Shininess);
  glEnable(GL_TEXTURE_2D);
  glPolygonMode(GL_FRONT, GL_FILL);
  glShadeModel(GL_FLAT);
  glEnable(GL_NORMALIZE);
  glEnable(GL_LINE_SMOOTH);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glHint(GL_LINE_SMOOTH_HINT, GL_DONT_CARE);
  glLineWidth(0.5f);
}

}  // namespace

void TForm1::ApplyLightingPreset(std::int16_t KeyCode) {
  const auto preset = std::find_if(kPresets.begin(), kPresets.end(),
                                   [&](const LightingPreset& p) { return p.key_code == KeyCode; });
  if (preset == kPresets.end()) return;
  SwitchLighting(preset->lighting_on);
  glLightfv(GL_LIGHT0, GL_AMBIENT, preset->ambient.data());
  glLightfv(GL_LIGHT0, GL_DIFFUSE, preset->diffuse.data());
  glLightfv(GL_LIGHT0, GL_SPECULAR, preset->specular.data());
  if (preset->colour_material) ColourMaterialSettings();
  otoc();
  Pohled();
}
