// Frame drawing and camera: the projection (perspective times look-at) and the model-view
// matrix against values computed here, frames per operation, the clear recorded in display
// list 1, and a drawing surface without height.
#include "viewer_fixture.h"

#include <array>
#include <cmath>
#include <vector>

namespace {

using viewer_test::FieldOfViewOf;
using viewer_test::ViewerTest;
using Matrix = std::array<double, 16>;  // column-major, as OpenGL keeps it

constexpr double kPi = 3.14159265358979323846;

Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix m{};
  for (int column = 0; column < 4; ++column)
    for (int row = 0; row < 4; ++row)
      for (int k = 0; k < 4; ++k) m[column * 4 + row] += a[k * 4 + row] * b[column * 4 + k];
  return m;
}

Matrix Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

Matrix Perspective(double fovy, double aspect, double near, double far) {
  const double f = 1 / std::tan(fovy * kPi / 360);
  Matrix m{};
  m[0] = f / aspect;
  m[5] = f;
  m[10] = (far + near) / (near - far);
  m[11] = -1;
  m[14] = 2 * far * near / (near - far);
  return m;
}

// Looking from (0, 0, z) at the origin with y up: a move of the world by -z.
Matrix LookAtFromZ(double z) {
  Matrix m = Identity();
  m[14] = -z;
  return m;
}

Matrix Rotation(double degrees, int axis) {
  const double c = std::cos(degrees * kPi / 180), s = std::sin(degrees * kPi / 180);
  Matrix m = Identity();
  const int a = (axis + 1) % 3, b = (axis + 2) % 3;  // the plane the turn moves in
  m[a * 4 + a] = c;
  m[b * 4 + b] = c;
  m[a * 4 + b] = s;
  m[b * 4 + a] = -s;
  return m;
}

Matrix Scale(double s) {
  Matrix m = Identity();
  m[0] = m[5] = m[10] = s;
  return m;
}

Matrix Current(GLenum which) {
  Matrix m{};
  glGetDoublev(which, m.data());
  return m;
}

void ExpectNear(const Matrix& actual, const Matrix& expected) {
  for (int i = 0; i < 16; ++i) {
    EXPECT_NEAR(actual[i], expected[i], 1e-5 * std::max(1.0, std::fabs(expected[i]))) << "element " << i;
  }
}

TEST_F(ViewerTest, ProjectionIsPerspectiveTimesLookAt) {
  form->FieldOfView = 100;
  form->Pohled();
  ExpectNear(Current(GL_PROJECTION_MATRIX), Multiply(Perspective(100, 1024.0 / 768, 1, 100000), LookAtFromZ(18)));
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 0);
  EXPECT_EQ(viewport[1], 0);
  EXPECT_EQ(viewport[2], 1024);
  EXPECT_EQ(viewport[3], 768);
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_PROJECTION);

  const Matrix once = Current(GL_PROJECTION_MATRIX);
  form->Pohled();
  EXPECT_EQ(Current(GL_PROJECTION_MATRIX), once);  // the identity is loaded first
}

TEST_F(ViewerTest, FieldOfViewLimitsReachThePerspectiveExactly) {
  for (const int fov : {60, 120}) {
    form->FieldOfView = fov;
    form->Pohled();
    ExpectNear(Current(GL_PROJECTION_MATRIX), Multiply(Perspective(fov, 1024.0 / 768, 1, 100000), LookAtFromZ(18)));
    EXPECT_NEAR(FieldOfViewOf(Current(GL_PROJECTION_MATRIX)), fov, 1e-4);
  }
}

TEST_F(ViewerTest, ModelViewTurnsAboutXThenYThenZThenScales) {
  form->AngleX = 10;
  form->AngleY = -35.5f;
  form->AngleZ = 20;
  form->ModelScale = 1.5f;
  form->Pohled();
  const Matrix projection = Current(GL_PROJECTION_MATRIX);
  form->RedrawFromList();
  const Matrix expected =
      Multiply(Multiply(Multiply(Rotation(10, 0), Rotation(-35.5, 1)), Rotation(20, 2)), Scale(1.5));
  ExpectNear(Current(GL_MODELVIEW_MATRIX), expected);
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  EXPECT_EQ(Current(GL_PROJECTION_MATRIX), projection);  // never replaced by a redraw

  form->Pohled();
  form->otoc();
  ExpectNear(Current(GL_MODELVIEW_MATRIX), expected);
  EXPECT_EQ(Current(GL_PROJECTION_MATRIX), projection);
}

TEST_F(ViewerTest, RedrawFromListPresentsOneFrame) {
  form->RedrawFromList();
  EXPECT_EQ(frames(), 1);
}

TEST_F(ViewerTest, FieldOfViewChangePresentsTwoFramesTheFirstWithTheOldProjection) {
  form->FieldOfView = 100;
  form->Pohled();
  wrapped::forget_records();
  std::int16_t page_down = VK_NEXT;
  form->key_isle(page_down);
  ASSERT_EQ(frames(), 2);
  EXPECT_NEAR(FieldOfViewOf(wrapped::calls().frames[0]), 100, 1e-4);
  EXPECT_NEAR(FieldOfViewOf(wrapped::calls().frames[1]), 103, 1e-4);
}

// The colour and depth at the screen's centre row of the presented frame.
std::vector<GLubyte> PresentedRow() {
  std::vector<GLubyte> row(1024 * 4);
  glReadBuffer(GL_FRONT);
  glReadPixels(0, 384, 1024, 1, GL_RGBA, GL_UNSIGNED_BYTE, row.data());
  glReadBuffer(GL_BACK);
  return row;
}

// The clear is the first command of list 1: a frame replayed onto buffers left full of red
// and of the nearest depth still shows the sphere.
TEST_F(ViewerTest, ReplayedFrameStartsFromClearedBuffers) {
  form->RedrawFromList();
  const std::vector<GLubyte> clean = PresentedRow();
  glClearColor(1, 0, 0, 1);
  glClearDepth(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glClearColor(0, 0, 0, 1);
  glClearDepth(1);
  form->RedrawFromList();
  EXPECT_TRUE(PresentedRow() == clean);
}

// A drawing surface of no height: the projection stays finite (aspect 1) and nothing fails.
TEST_F(ViewerTest, EmptyDrawingSurfaceKeepsTheProjectionFinite) {
  form->Picture1.Height(0);
  ASSERT_EQ(form->Picture1.ScaleHeight(), 0);
  form->Pohled();
  const Matrix projection = Current(GL_PROJECTION_MATRIX);
  for (const double value : projection) EXPECT_TRUE(std::isfinite(value));
  ExpectNear(projection, Multiply(Perspective(100, 1, 1, 100000), LookAtFromZ(18)));
  form->Picture1_Paint();
  form->Picture1.Height(768);
  form->Pohled();
  ExpectNear(Current(GL_PROJECTION_MATRIX), Multiply(Perspective(100, 1024.0 / 768, 1, 100000), LookAtFromZ(18)));
}

}  // namespace
