// Form1's Objekt: the panorama sphere issued to OpenGL (geometry in sphere.h). It binds
// nothing and sets only the colour and texture coordinates; the paint steps record it.
#include "viewer/form1.h"
#include "viewer/sphere.h"

namespace {

struct OpenGLSink {
  void begin_strip() { glBegin(GL_QUAD_STRIP); }
  void colour(float r, float g, float b) { glColor3f(r, g, b); }
  void tex_coord(float s, float t) { glTexCoord2f(s, t); }
  void vertex(float x, float y, float z) { glVertex3f(x, y, z); }
  void end_strip() { glEnd(); }
};

}  // namespace

void TForm1::Objekt() {
  OpenGLSink sink;
  sphere::issue(sink);
}
