// Device contexts, pixel formats and OpenGL contexts on a child window of a top-level window,
// as the viewer sets them up: the viewer's descriptor finds a double-buffered format, a
// context draws, and what it draws reads back before and after the swap.
// gtest first: Xlib's macros (None, Bool) would clash with its names
#include <gtest/gtest.h>

#include "platform/opengl.h"
#include "platform/x11/dc.h"
#include "test_windows.h"

#include <array>

namespace {

using gdi_test::read_pixel;
using gdi_test::WindowPair;

// The viewer's descriptor: every field 0, then these.
PIXELFORMATDESCRIPTOR viewer_descriptor() {
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = 40;
  pfd.nVersion = 2;
  pfd.dwFlags = 0x21;  // PFD_DOUBLEBUFFER | PFD_SUPPORT_OPENGL, no PFD_DRAW_TO_WINDOW
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 24;
  pfd.cDepthBits = 24;
  pfd.iLayerType = PFD_MAIN_PLANE;
  return pfd;
}

class GlContextTest : public testing::Test {
 protected:
  void TearDown() override { wglMakeCurrent(nullptr, nullptr); }

  // The viewer's set-up on the child window: pixel format, context, made current.
  HGLRC set_up_viewer_context() {
    const PIXELFORMATDESCRIPTOR pfd = viewer_descriptor();
    const int format = ChoosePixelFormat(dc, &pfd);
    EXPECT_GT(format, 0);
    EXPECT_EQ(SetPixelFormat(dc, format, &pfd), TRUE);
    const HGLRC context = wglCreateContext(dc);
    EXPECT_NE(context, nullptr);
    EXPECT_EQ(wglMakeCurrent(dc, context), TRUE);
    return context;
  }

  WindowPair windows;
  HDC dc = GetDC(windows.child());
};

TEST_F(GlContextTest, WindowKeepsOneDeviceContext) {
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDC(windows.child()), dc);
  EXPECT_EQ(ReleaseDC(windows.child(), dc), 1);
  EXPECT_EQ(GetDC(windows.child()), dc);  // still the same after a release
  EXPECT_NE(GetDC(windows.top()), dc);
  EXPECT_EQ(WindowFromDC(dc), windows.child());
}

TEST_F(GlContextTest, DeviceContextOfNoWindowIsRefused) {
  // an id no window has: the top-level window's id plus a large offset inside our id range
  const HWND bogus = tavolin::x11::to_hwnd(tavolin::x11::to_xid(windows.top()) + 0x7FFF);
  EXPECT_EQ(GetDC(bogus), nullptr);
  EXPECT_EQ(WindowFromDC(reinterpret_cast<HDC>(std::uintptr_t{12345})), nullptr);
}

TEST_F(GlContextTest, ViewerDescriptorFindsDoubleBufferedRgbaFormat) {
  const PIXELFORMATDESCRIPTOR request = viewer_descriptor();
  const int format = ChoosePixelFormat(dc, &request);
  ASSERT_GT(format, 0);
  PIXELFORMATDESCRIPTOR described{};
  const int count = DescribePixelFormat(dc, format, sizeof described, &described);
  EXPECT_GE(count, format);
  EXPECT_EQ(DescribePixelFormat(dc, 1, 0, nullptr), count);
  EXPECT_EQ(described.nSize, 40);
  EXPECT_TRUE(described.dwFlags & PFD_DOUBLEBUFFER);
  EXPECT_TRUE(described.dwFlags & PFD_SUPPORT_OPENGL);
  EXPECT_TRUE(described.dwFlags & PFD_DRAW_TO_WINDOW);
  EXPECT_FALSE(described.dwFlags & PFD_NEED_PALETTE);
  EXPECT_FALSE(described.dwFlags & PFD_NEED_SYSTEM_PALETTE);
  EXPECT_EQ(described.iPixelType, PFD_TYPE_RGBA);
  EXPECT_GE(described.cColorBits, 24);
  EXPECT_GE(described.cDepthBits, 24);
  EXPECT_EQ(described.cRedBits + described.cGreenBits + described.cBlueBits, 24);
  // formats outside 1..count describe nothing
  EXPECT_EQ(DescribePixelFormat(dc, 0, sizeof described, &described), 0);
  EXPECT_EQ(DescribePixelFormat(dc, count + 1, sizeof described, &described), 0);
}

struct Unmeetable {
  const char* name;
  DWORD flags;
  BYTE pixel_type;
  BYTE color_bits;
  BYTE depth_bits;
};

class UnmeetableRequest : public GlContextTest, public testing::WithParamInterface<Unmeetable> {};

TEST_P(UnmeetableRequest, GivesNoFormat) {
  PIXELFORMATDESCRIPTOR request = viewer_descriptor();
  request.dwFlags = GetParam().flags;
  request.iPixelType = GetParam().pixel_type;
  request.cColorBits = GetParam().color_bits;
  request.cDepthBits = GetParam().depth_bits;
  EXPECT_EQ(ChoosePixelFormat(dc, &request), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, UnmeetableRequest,
    testing::Values(Unmeetable{"colour_index", 0x21, PFD_TYPE_COLORINDEX, 8, 24},
                    Unmeetable{"stereo", 0x21 | PFD_STEREO, PFD_TYPE_RGBA, 24, 24},
                    Unmeetable{"bitmap", PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL, PFD_TYPE_RGBA, 24, 24}),
    [](const testing::TestParamInfo<Unmeetable>& info) { return info.param.name; });

// More bits than the display has are a wish: the closest format answers, as on Windows.
TEST_F(GlContextTest, RequestsBeyondTheDisplayGetTheClosestFormat) {
  const PIXELFORMATDESCRIPTOR viewer = viewer_descriptor();
  const int closest = ChoosePixelFormat(dc, &viewer);
  ASSERT_GT(closest, 0);
  for (const auto& [colour, depth] : {std::pair{64, 24}, std::pair{24, 48}, std::pair{64, 64}}) {
    PIXELFORMATDESCRIPTOR request = viewer;
    request.cColorBits = static_cast<BYTE>(colour);
    request.cDepthBits = static_cast<BYTE>(depth);
    const int format = ChoosePixelFormat(dc, &request);
    EXPECT_GT(format, 0) << colour << " colour, " << depth << " depth bits";
    PIXELFORMATDESCRIPTOR described{};
    DescribePixelFormat(dc, format, sizeof described, &described);
    EXPECT_TRUE(described.dwFlags & PFD_DOUBLEBUFFER);
  }
}

// On a 16-bit display (run on a server of its own): the viewer's request for 24 colour bits
// gets the display's 16 with a 24-bit depth buffer, and the context draws.
TEST_F(GlContextTest, SixteenBitDisplayServesTheViewersRequest) {
  const PIXELFORMATDESCRIPTOR request = viewer_descriptor();
  const int format = ChoosePixelFormat(dc, &request);
  ASSERT_GT(format, 0);
  PIXELFORMATDESCRIPTOR described{};
  DescribePixelFormat(dc, format, sizeof described, &described);
  EXPECT_EQ(described.cColorBits, 16);
  EXPECT_EQ(described.cRedBits + described.cGreenBits + described.cBlueBits, 16);
  EXPECT_GE(described.cDepthBits, 24);
  EXPECT_TRUE(described.dwFlags & PFD_DOUBLEBUFFER);
  const HGLRC context = set_up_viewer_context();
  glViewport(0, 0, 120, 90);
  glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  EXPECT_EQ(SwapBuffers(dc), TRUE);
  glFinish();
  const COLORREF shown = read_pixel(windows.child(), 60, 45);
  EXPECT_NEAR(GetRValue(shown), 51, 8);  // 5, 6 and 5 bits per channel
  EXPECT_NEAR(GetGValue(shown), 102, 4);
  EXPECT_NEAR(GetBValue(shown), 153, 8);
  EXPECT_EQ(wglDeleteContext(context), TRUE);
}

TEST_F(GlContextTest, PixelFormatIsSetOnce) {
  EXPECT_EQ(GetPixelFormat(dc), 0);
  const PIXELFORMATDESCRIPTOR pfd = viewer_descriptor();
  const int format = ChoosePixelFormat(dc, &pfd);
  ASSERT_GT(format, 0);
  const int count = DescribePixelFormat(dc, format, 0, nullptr);
  EXPECT_EQ(SetPixelFormat(dc, count + 1, &pfd), FALSE);  // no such format
  EXPECT_EQ(GetPixelFormat(dc), 0);
  EXPECT_EQ(SetPixelFormat(dc, format, &pfd), TRUE);
  EXPECT_EQ(GetPixelFormat(dc), format);
  EXPECT_EQ(SetPixelFormat(dc, format, &pfd), TRUE);  // the same again changes nothing
  EXPECT_EQ(SetPixelFormat(dc, 0, &pfd), FALSE);      // another is refused
  EXPECT_EQ(GetPixelFormat(dc), format);
}

TEST_F(GlContextTest, ContextNeedsAPixelFormat) {
  EXPECT_EQ(wglCreateContext(dc), nullptr);
  EXPECT_EQ(wglCreateContext(nullptr), nullptr);
}

TEST_F(GlContextTest, ClearColourReadsBackBeforeAndAfterSwap) {
  const HGLRC context = set_up_viewer_context();
  EXPECT_EQ(wglGetCurrentContext(), context);
  EXPECT_EQ(wglGetCurrentDC(), dc);
  glViewport(0, 0, 120, 90);
  glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  std::array<GLubyte, 4> back{};
  glReadBuffer(GL_BACK);
  glReadPixels(60, 45, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, back.data());
  EXPECT_EQ(back[0], 51);
  EXPECT_EQ(back[1], 102);
  EXPECT_EQ(back[2], 153);
  EXPECT_EQ(SwapBuffers(dc), TRUE);
  glFinish();
  // what the swap presented is what the window shows
  EXPECT_EQ(read_pixel(windows.child(), 60, 45), RGB(51, 102, 153));
  EXPECT_EQ(read_pixel(windows.child(), 0, 0), RGB(51, 102, 153));
  EXPECT_EQ(read_pixel(windows.top(), 5, 5), RGB(255, 255, 255));  // the parent is untouched
  EXPECT_EQ(wglDeleteContext(context), TRUE);
}

// What the viewer relies on: a display list holding a clear and textured quad strips, a
// texture uploaded in blue-green-red order, and lights.
TEST_F(GlContextTest, CompatibilityFeaturesOfTheViewerWork) {
  const HGLRC context = set_up_viewer_context();
  glViewport(0, 0, 120, 90);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearColor(0, 0, 0, 1);
  glEnable(GL_DEPTH_TEST);
  glShadeModel(GL_FLAT);

  const std::array<GLubyte, 2 * 2 * 3> bgr = {10, 20, 200, 10, 20, 200, 10, 20, 200, 10, 20, 200};
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, 3, 2, 2, 0, GL_BGR_EXT, GL_UNSIGNED_BYTE, bgr.data());
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);

  glNewList(1, GL_COMPILE_AND_EXECUTE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glBegin(GL_QUAD_STRIP);
  glTexCoord2f(0, 0); glVertex3f(-1, -1, 0);
  glTexCoord2f(0, 1); glVertex3f(-1, 1, 0);
  glTexCoord2f(1, 0); glVertex3f(1, -1, 0);
  glTexCoord2f(1, 1); glVertex3f(1, 1, 0);
  glEnd();
  glEndList();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // replay the list over a frame of another colour
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glCallList(1);
  SwapBuffers(dc);
  glFinish();
  EXPECT_EQ(read_pixel(windows.child(), 60, 45), RGB(200, 20, 10));

  const std::array<GLfloat, 4> ambient = {0.5f, 0.5f, 0.5f, 1.0f};
  glLightfv(GL_LIGHT0, GL_AMBIENT, ambient.data());
  glEnable(GL_LIGHT0);
  glEnable(GL_LIGHTING);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, ambient.data());
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glCallList(1);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  glDeleteTextures(1, &texture);
  wglDeleteContext(context);
}

TEST_F(GlContextTest, ReleasingAndDeletingContexts) {
  const HGLRC context = set_up_viewer_context();
  EXPECT_EQ(wglMakeCurrent(nullptr, nullptr), TRUE);
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  EXPECT_EQ(wglGetCurrentDC(), nullptr);
  EXPECT_EQ(wglMakeCurrent(dc, context), TRUE);
  // deleting the current context releases it first
  EXPECT_EQ(wglDeleteContext(context), TRUE);
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  EXPECT_EQ(wglDeleteContext(context), FALSE);
  EXPECT_EQ(wglMakeCurrent(dc, context), FALSE);
}

TEST_F(GlContextTest, ContextDrawsOnlyWhereItsPixelFormatIsSet) {
  const HGLRC context = set_up_viewer_context();
  const HDC other = GetDC(windows.top());  // no pixel format set there
  EXPECT_EQ(wglMakeCurrent(other, context), FALSE);
  EXPECT_EQ(wglGetCurrentContext(), context);  // a failed call leaves the current one
  wglDeleteContext(context);
}

TEST_F(GlContextTest, ForgettingTheWindowReleasesItsContext) {
  const HGLRC context = set_up_viewer_context();
  tavolin::x11::forget_window_dc(tavolin::x11::to_xid(windows.child()));
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  // a fresh device context for the same window starts without a pixel format
  const HDC again = GetDC(windows.child());
  EXPECT_EQ(GetPixelFormat(again), 0);
  EXPECT_EQ(wglMakeCurrent(again, context), FALSE);
  EXPECT_EQ(wglDeleteContext(context), TRUE);
}

// The viewer's arrangement on the layer's own windows: a picture box (a child window) of a
// top-level form carries the context.
TEST(GlOnLayerWindows, ChildPictureBoxOfAFormDrawsAndPresents) {
  WNDCLASSA window_class{};
  window_class.lpfnWndProc = DefWindowProcA;
  window_class.lpszClassName = "GlTestWindow";
  RegisterClassA(&window_class);
  const HWND form = CreateWindowExA(0, "GlTestWindow", "GL form", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr,
                                    nullptr, nullptr, nullptr);
  const HWND picture = CreateWindowExA(0, "GlTestWindow", "", WS_CHILD | WS_VISIBLE, 10, 10, 200, 150, form, nullptr,
                                       nullptr, nullptr);
  ASSERT_NE(picture, nullptr);
  MSG msg{};
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);

  const HDC dc = GetDC(picture);
  const PIXELFORMATDESCRIPTOR pfd = viewer_descriptor();
  const int format = ChoosePixelFormat(dc, &pfd);
  ASSERT_GT(format, 0);
  EXPECT_EQ(SetPixelFormat(dc, format, &pfd), TRUE);
  const HGLRC context = wglCreateContext(dc);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(wglMakeCurrent(dc, context), TRUE);
  glViewport(0, 0, 200, 150);
  glClearColor(0.8f, 0.2f, 0.4f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_EQ(SwapBuffers(dc), TRUE);
  glFinish();
  EXPECT_EQ(read_pixel(picture, 100, 75), RGB(204, 51, 102));
  EXPECT_EQ(read_pixel(picture, 199, 149), RGB(204, 51, 102));
  wglMakeCurrent(nullptr, nullptr);
  wglDeleteContext(context);
  DestroyWindow(form);
}

}  // namespace
