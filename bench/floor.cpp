// The floor: the least a program needs to put the same picture on the screen, written
// straight on Xlib, GLX and libjpeg-turbo. It decodes the 2048x2048 panorama, uploads it,
// records the same sphere in a display list and replays it, full screen. Modes:
//   tavolin_floor show           first frame, then stays (for the probe's start-up timing)
//   tavolin_floor animate        a turn replayed at 64 frames a second (the idle animation)
//   tavolin_floor parts N        times of decode, upload, list and one replay, N rounds each
// The floor takes the cheapest framebuffer GLX offers (no alpha, no stencil); with the word
// "stencil" after the mode it takes the one the viewer's pixel format gets (8 bits of alpha and
// of stencil beside the 24 of depth), whose depth-only clear costs llvmpipe more.
#include "assets/assets.h"
#include "viewer/sphere.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <jpeglib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Rgb {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;  // top-down rows
};

Rgb Decode(std::span<const std::uint8_t> jpeg) {
  jpeg_decompress_struct info{};
  jpeg_error_mgr error{};
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  Rgb image{static_cast<int>(info.output_width), static_cast<int>(info.output_height), {}};
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  while (info.output_scanline < info.output_height) {
    unsigned char* row = &image.pixels[static_cast<std::size_t>(info.output_scanline) * image.width * 3];
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return image;
}

// The sphere with t turned over, so that top-down rows stand upright as the viewer's do.
struct FlippedSink {
  void begin_strip() { glBegin(GL_QUAD_STRIP); }
  void colour(float r, float g, float b) { glColor3f(r, g, b); }
  void tex_coord(float s, float t) { glTexCoord2f(s, 1 - t); }
  void vertex(float x, float y, float z) { glVertex3f(x, y, z); }
  void end_strip() { glEnd(); }
};

class Floor {
 public:
  explicit Floor(bool viewer_framebuffer) {
    display_ = XOpenDisplay(nullptr);
    const int screen = DefaultScreen(display_);
    width_ = DisplayWidth(display_, screen);
    height_ = DisplayHeight(display_, screen);
    int cheapest[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 24, GLX_RED_SIZE, 8, None};
    int like_viewer[] = {GLX_RGBA,         GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 24, GLX_RED_SIZE, 8,
                         GLX_STENCIL_SIZE, 8,                GLX_ALPHA_SIZE, 8,  None};
    XVisualInfo* visual = glXChooseVisual(display_, screen, viewer_framebuffer ? like_viewer : cheapest);
    XSetWindowAttributes window_attributes{};
    window_attributes.colormap = XCreateColormap(display_, RootWindow(display_, screen), visual->visual, AllocNone);
    window_ = XCreateWindow(display_, RootWindow(display_, screen), 0, 0, static_cast<unsigned>(width_),
                            static_cast<unsigned>(height_), 0, visual->depth, InputOutput, visual->visual,
                            CWColormap, &window_attributes);
    context_ = glXCreateContext(display_, visual, nullptr, True);
    XFree(visual);
    XMapWindow(display_, window_);
    glXMakeCurrent(display_, window_, context_);
    glClearColor(0, 0, 0, 1);
    glShadeModel(GL_FLAT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
  }
  ~Floor() {
    glXMakeCurrent(display_, None, nullptr);
    glXDestroyContext(display_, context_);
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }

  void Upload(const Rgb& image) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, image.width, image.height, 0, GL_RGB, GL_UNSIGNED_BYTE,
                 image.pixels.data());
  }

  void Camera() {
    glViewport(0, 0, width_, height_);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(100, static_cast<double>(width_) / height_, 1, 100000);
    gluLookAt(0, 0, 18, 0, 0, 0, 0, 1, 0);
  }

  void RecordList() {
    glNewList(1, GL_COMPILE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    FlippedSink sink;
    sphere::issue(sink);
    glEndList();
  }

  void Replay(float angle_y) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(angle_y, 0, 1, 0);
    glScalef(0.6f, 0.6f, 0.6f);
    glCallList(1);
    glXSwapBuffers(display_, window_);
  }

  void Pump() {
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
    }
  }

 private:
  Display* display_ = nullptr;
  Window window_ = 0;
  GLXContext context_ = nullptr;
  int width_ = 0, height_ = 0;
};

int Show(bool viewer_framebuffer) {
  Floor floor(viewer_framebuffer);
  const Rgb image = Decode(tavolin::assets::panorama_2048());
  floor.Upload(image);
  floor.Camera();
  floor.RecordList();
  floor.Replay(0);
  for (;;) {
    floor.Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

int Animate(bool viewer_framebuffer) {
  Floor floor(viewer_framebuffer);
  floor.Upload(Decode(tavolin::assets::panorama_2048()));
  floor.Camera();
  floor.RecordList();
  float angle = 0;
  auto next = Clock::now();
  for (;;) {
    next += std::chrono::microseconds(15625);  // 1/64 s
    std::this_thread::sleep_until(next);
    floor.Pump();
    angle = static_cast<float>(angle - 0.2);
    floor.Replay(angle);
  }
}

template <class F>
double Median(int rounds, F&& f) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    const auto start = Clock::now();
    f();
    times.push_back(Milliseconds(Clock::now() - start));
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

int Parts(int rounds, bool viewer_framebuffer) {
  Floor floor(viewer_framebuffer);
  Rgb image;
  const double decode = Median(rounds, [&] { image = Decode(tavolin::assets::panorama_2048()); });
  const double upload = Median(rounds, [&] {  // into a fresh texture each round
    floor.Upload(image);
    glFinish();
    GLuint name = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, reinterpret_cast<GLint*>(&name));
    glDeleteTextures(1, &name);
  });
  floor.Upload(image);
  floor.Camera();
  const double list = Median(rounds, [&] {
    floor.RecordList();
    glFinish();
  });
  floor.Replay(0);
  float angle = 0;
  const double replay = Median(rounds * 4, [&] {
    angle += 1;
    floor.Replay(angle);
    glFinish();
  });
  std::printf("floor decode_ms %.2f\nfloor upload_ms %.2f\nfloor list_ms %.2f\nfloor redraw_ms %.3f\n", decode,
              upload, list, replay);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "show";
  const bool stencil = std::string(argv[argc - 1]) == "stencil";
  if (mode == "show") return Show(stencil);
  if (mode == "animate") return Animate(stencil);
  if (mode == "parts") return Parts(argc > 2 && std::string(argv[2]) != "stencil" ? std::stoi(argv[2]) : 10, stencil);
  std::fprintf(stderr, "usage: %s show | animate | parts [rounds] [stencil]\n", argv[0]);
  return 2;
}
