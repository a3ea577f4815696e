// Form1's frame drawing and camera: the paint steps (record display list 1 while running
// it, then present), otoc, RedrawFromList, Pohled and kamera. The look-at belongs to the
// projection matrix; the model-view matrix only turns and scales the sphere about the origin.
#include "toolkit/runtime_error.h"
#include "toolkit/val.h"
#include "viewer/form1.h"

namespace {

constexpr GLuint kSceneList = 1;  // the one display list: the clear, then the sphere

using toolkit::resume_next;

}  // namespace

void TForm1::Picture1_Paint() {
  resume_next([] { glNewList(kSceneList, GL_COMPILE_AND_EXECUTE); });
  resume_next([] { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); });
  resume_next([this] { Objekt(); });
  resume_next([] { glEndList(); });
  resume_next([this] { SwapBuffers(Picture1.hDC()); });
}

void TForm1::otoc() {
  resume_next([] { glMatrixMode(GL_MODELVIEW); });
  resume_next([] { glLoadIdentity(); });
  resume_next([this] { glRotatef(AngleX, 1, 0, 0); });
  resume_next([this] { glRotatef(AngleY, 0, 1, 0); });
  resume_next([this] { glRotatef(AngleZ, 0, 0, 1); });
  resume_next([this] { glScalef(ModelScale, ModelScale, ModelScale); });
  resume_next([this] { Picture1_Paint(); });
}

void TForm1::RedrawFromList() {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glRotatef(AngleX, 1, 0, 0);
  glRotatef(AngleY, 0, 1, 0);
  glRotatef(AngleZ, 0, 0, 1);
  glScalef(ModelScale, ModelScale, ModelScale);
  glCallList(kSceneList);
  SwapBuffers(Picture1.hDC());
}

void TForm1::Pohled() {
  const std::int32_t width = toolkit::CLng(Picture1.ScaleWidth());
  const std::int32_t height = toolkit::CLng(Picture1.ScaleHeight());
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  kamera();
}

void TForm1::kamera() {
  const double width = Picture1.ScaleWidth();
  const double height = Picture1.ScaleHeight();
  // An empty drawing surface shows nothing whatever the aspect; aspect 1 keeps the
  // projection finite until a resize gives the surface a height again.
  const double aspect = height == 0 ? 1.0 : width / height;
  gluPerspective(static_cast<double>(FieldOfView), aspect, 1, 100000);
  gluLookAt(EyeX, EyeY, EyeZ, CenterX, CenterY, CenterZ, 0, 1, 0);
}

// The redraw after a change of the field of view, the scale or the size: two frames, the
// first still with the projection that was in force.
void TForm1::RedrawWithProjection() {
  otoc();
  Pohled();
  Picture1_Paint();
}
