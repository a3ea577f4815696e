// The floor: the least a program must do to show tavolin's picture, the yardstick of the
// benchmarks. Plain Xlib + GLX: a window over the whole screen with the leanest pixel format
// that serves (double-buffered RGBA, 24-bit depth, no stencil or alpha where offered), the same
// embedded 2048x2048 JPEG decoded with libjpeg straight into blue-green-red rows bottom row
// first, uploaded as the texture directly, the same sphere (32 quad strips of 64 quads, the
// same texture coordinates) recorded into display list 1 with the clear while it is drawn,
// the same projection and camera; then one of
//   bench_floor --exit-after-first-frame   start up, print the phases, end
//   bench_floor --redraws N                start up, then time N redraws from the list
//   bench_floor                            start up, then turn as the idle script does,
//                                          redrawing from the list on a 64-per-second timer,
//                                          until killed
// Phases are printed as floor.<phase>_ms=value lines on standard output.
#include "assets/assets.h"
#include "bench/gl_config.h"
#include "bench/measure.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr GLuint kSceneList = 1;
constexpr std::int64_t kTickNs = 15'625'000;  // 1/64 s, as the program's timer clock ticks

// The viewer's start values: eye 18 units from the centre, a 100-degree view, scale 0.6.
constexpr double kFieldOfView = 100;
constexpr double kEyeZ = 18;
constexpr float kModelScale = 0.6f;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "floor: %s\n", what);
  std::exit(1);
}

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
struct XFreeDeleter {
  void operator()(void* data) const { XFree(data); }
};

// The leanest framebuffer config that can show the picture: a double-buffered true-colour
// RGBA window config without caveat, with at least 24 colour and depth bits, and the least
// colour, depth, stencil, alpha, accumulation and multisample bits among those.
GLXFBConfig choose_config(Display* display, int screen) {
  int count = 0;
  const std::unique_ptr<GLXFBConfig, XFreeDeleter> configs(glXGetFBConfigs(display, screen, &count));
  GLXFBConfig best = nullptr;
  std::tuple<int, int, int, int, int, int> best_surplus{};
  for (int i = 0; i < count; ++i) {
    const GLXFBConfig config = configs.get()[i];
    const auto get = [&](int attribute) {
      int value = 0;
      glXGetFBConfigAttrib(display, config, attribute, &value);
      return value;
    };
    if (get(GLX_X_RENDERABLE) == 0 || (get(GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT) == 0 ||
        (get(GLX_RENDER_TYPE) & GLX_RGBA_BIT) == 0 || get(GLX_X_VISUAL_TYPE) != GLX_TRUE_COLOR ||
        get(GLX_CONFIG_CAVEAT) != GLX_NONE || get(GLX_VISUAL_ID) == 0 || get(GLX_DOUBLEBUFFER) == 0 ||
        get(GLX_BUFFER_SIZE) < 24 || get(GLX_DEPTH_SIZE) < 24) {
      continue;
    }
    const auto surplus = std::make_tuple(get(GLX_BUFFER_SIZE), get(GLX_DEPTH_SIZE), get(GLX_STENCIL_SIZE),
                                         get(GLX_ALPHA_SIZE), get(GLX_ACCUM_RED_SIZE), get(GLX_SAMPLES));
    if (best == nullptr || surplus < best_surplus) {
      best = config;
      best_surplus = surplus;
    }
  }
  if (best == nullptr) fail("no double-buffered 24-bit config with a 24-bit depth buffer");
  return best;
}

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgr;  // bottom row first, 3 bytes per pixel
};

struct JumpingErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void jump_out(j_common_ptr info) { std::longjmp(reinterpret_cast<JumpingErrors*>(info->err)->jump, 1); }

// Decodes the JPEG into the buffer the texture takes as it is: blue-green-red rows, the
// picture's bottom row first (texture row 0 lies at the sphere's south pole).
Picture decode_bottom_up(std::span<const std::uint8_t> jpeg) {
  Picture picture;
  jpeg_decompress_struct info{};
  JumpingErrors errors{};
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = jump_out;
  if (setjmp(errors.jump) != 0) fail("the panorama does not decode");
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&info);
  picture.width = static_cast<int>(info.output_width);
  picture.height = static_cast<int>(info.output_height);
  const std::size_t row_bytes = static_cast<std::size_t>(picture.width) * 3;
  picture.bgr.resize(row_bytes * static_cast<std::size_t>(picture.height));
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[16];
    const JDIMENSION first = info.output_scanline;
    const JDIMENSION wanted = std::min<JDIMENSION>(16, info.output_height - first);
    for (JDIMENSION i = 0; i < wanted; ++i) {
      rows[i] = picture.bgr.data() + (info.output_height - 1 - (first + i)) * row_bytes;
    }
    jpeg_read_scanlines(&info, rows, wanted);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return picture;
}

// The panorama sphere with the viewer's constants: 32 bands from the south pole up, each a
// strip of 65 vertex pairs, upper vertex first, positions 80 x 100 units from the centre,
// computed in double and passed in single precision.
void issue_sphere() {
  const double pi = 3.14159265358979;
  const int N = 64;
  const double full_turn = 2 * pi;
  const double quarter_turn = pi / 2;
  const double radius = 80;
  for (int i = 0; i <= N / 2 - full_turn / N; ++i) {
    const double lower = i * full_turn / N - quarter_turn;
    const double upper = (i + 1) * full_turn / N - quarter_turn;
    glBegin(GL_QUAD_STRIP);
    glColor3f(1, 1, 1);
    for (int j = 0; j <= N; ++j) {
      const double longitude = j * full_turn / N;
      for (const auto& [latitude, row] : {std::pair{upper, i + 1}, std::pair{lower, i}}) {
        const double c = std::cos(latitude);
        glTexCoord2f(static_cast<float>(static_cast<double>(j) / N), static_cast<float>(2.0 * row / N));
        glVertex3f(static_cast<float>(radius * c * std::cos(longitude) * 100),
                   static_cast<float>(radius * std::sin(latitude) * 100),
                   static_cast<float>(radius * c * std::sin(longitude) * 100));
      }
    }
    glEnd();
  }
}

struct View {
  float angle_x = 0;
  float angle_y = 0;
};

void load_model_view(const View& view) {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glRotatef(view.angle_x, 1, 0, 0);
  glRotatef(view.angle_y, 0, 1, 0);
  glRotatef(0, 0, 0, 1);
  glScalef(kModelScale, kModelScale, kModelScale);
}

class Floor {
 public:
  Floor() : start_ns_(bench::now_ns()) {}

  void start_up() {
    display_.reset(XOpenDisplay(nullptr));
    if (!display_) fail("no X display");
    Display* const display = display_.get();
    const int screen = DefaultScreen(display);
    width_ = DisplayWidth(display, screen);
    height_ = DisplayHeight(display, screen);
    const GLXFBConfig config = choose_config(display, screen);
    const std::unique_ptr<XVisualInfo, XFreeDeleter> visual(glXGetVisualFromFBConfig(display, config));
    if (!visual) fail("the config has no visual");
    XSetWindowAttributes attributes{};
    attributes.colormap = XCreateColormap(display, RootWindow(display, screen), visual->visual, AllocNone);
    attributes.background_pixel = 0;
    attributes.border_pixel = 0;
    attributes.event_mask = StructureNotifyMask | ExposureMask;
    window_ = XCreateWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width_),
                            static_cast<unsigned>(height_), 0, visual->depth, InputOutput, visual->visual,
                            CWColormap | CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
    XStoreName(display, window_, "bench floor");
    XMapWindow(display, window_);
    context_ = glXCreateNewContext(display, config, GLX_RGBA_TYPE, nullptr, True);
    if (context_ == nullptr || !glXMakeContextCurrent(display, window_, window_, context_)) fail("no GL context");
    glClearColor(0, 0, 0, 1);
    glClearDepth(1);
    glShadeModel(GL_FLAT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    const std::int64_t set_up = bench::now_ns();

    Picture picture = decode_bottom_up(tavolin::assets::panorama_2048());
    const std::int64_t decoded = bench::now_ns();
    const bench::Memory after_decode = bench::own_memory();

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, picture.width, picture.height, 0, GL_BGR, GL_UNSIGNED_BYTE,
                 picture.bgr.data());
    const std::int64_t uploaded = bench::now_ns();
    const bench::Memory after_upload = bench::own_memory();
    picture = {};  // OpenGL holds its own copy

    glViewport(0, 0, width_, height_);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(kFieldOfView, static_cast<double>(width_) / height_, 1, 100000);
    gluLookAt(0, 0, kEyeZ, 0, 0, 0, 0, 1, 0);
    load_model_view(view_);
    glNewList(kSceneList, GL_COMPILE_AND_EXECUTE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    issue_sphere();
    glEndList();
    glXSwapBuffers(display, window_);
    XSync(display, False);
    const std::int64_t presented = bench::now_ns();

    bench::print_figure("floor.gl_setup_ms", bench::ms_between(start_ns_, set_up));
    bench::print_figure("floor.decode_2048_ms", bench::ms_between(set_up, decoded));
    bench::print_figure("floor.upload_ms", bench::ms_between(decoded, uploaded));
    bench::print_figure("floor.first_frame_ms", bench::ms_between(uploaded, presented));
    bench::print_figure("floor.total_ms", bench::ms_between(start_ns_, presented));
    const auto megabytes = [](long kb) { return static_cast<double>(kb) / 1024; };
    bench::print_figure("floor.rss_after_decode_mb", megabytes(after_decode.now_kb));
    bench::print_figure("floor.rss_after_upload_mb", megabytes(after_upload.now_kb));
    bench::print_figure("floor.peak_at_first_frame_mb", megabytes(bench::own_memory().peak_kb));
    std::fflush(stdout);
  }

  // One frame as tavolin's RedrawFromList draws it: the model-view matrix, list 1, a swap.
  void redraw_from_list() {
    load_model_view(view_);
    glCallList(kSceneList);
    glXSwapBuffers(display_.get(), window_);
  }

  // The idle script's first turn: 0.2 degrees about y per tick, in double, stored as float.
  void turn() { view_.angle_y = static_cast<float>(static_cast<double>(view_.angle_y) - 0.2); }

  void time_redraws(int count) {
    for (int i = 0; i < 20; ++i) redraw_and_finish();  // warm up
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
      const std::int64_t before = bench::now_ns();
      redraw_and_finish();
      times.push_back(bench::ms_between(before, bench::now_ns()));
    }
    bench::print_redraw_figures("floor", width_, height_, times);
    bench::print_current_config("floor");
  }

  // Ticks as the program's timer gives them: due at each 1/64 s of the monotonic clock; a
  // tick taken late is not made up for, the next one is due at the tick after the one in
  // which it was taken.
  [[noreturn]] void turn_at_64_per_second() {
    std::int64_t due = bench::now_ns() / kTickNs + 1;
    for (;;) {
      const std::int64_t at_ns = due * kTickNs;
      const timespec at{static_cast<time_t>(at_ns / 1'000'000'000), static_cast<long>(at_ns % 1'000'000'000)};
      while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) != 0) {
      }
      const std::int64_t taken = bench::now_ns() / kTickNs;
      drain_events();
      turn();
      redraw_from_list();
      due = taken + 1;
    }
  }

 private:
  void redraw_and_finish() {
    turn();
    redraw_from_list();
    glFinish();
    XSync(display_.get(), False);
  }

  void drain_events() {
    Display* const display = display_.get();
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
    }
  }

  std::int64_t start_ns_;
  std::unique_ptr<Display, DisplayCloser> display_;
  Window window_ = 0;
  GLXContext context_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  View view_;
};

}  // namespace

int main(int argc, char** argv) {
  Floor floor;
  floor.start_up();
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "--exit-after-first-frame") return 0;
  if (mode == "--redraws" && argc > 2) {
    floor.time_redraws(std::atoi(argv[2]));
    return 0;
  }
  floor.turn_at_64_per_second();
}
