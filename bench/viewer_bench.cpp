// The viewer's own costs, measured in process on Form1 as the program shows it: the parts of
// its start-up (decoding the pictures, saving the panorama as a bitmap, reading it back,
// uploading it, the whole texture load) and one RedrawFromList at the screen's size.
//   tavolin_viewer_bench [rounds]
#include "assets/assets.h"
#include "toolkit/file_statements.h"
#include "toolkit/picture.h"
#include "toolkit/program.h"
#include "toolkit/runtime_error.h"
#include "viewer/form1.h"
#include "viewer/texture_layout.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

template <class F>
double Median(int rounds, F&& f) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    const auto start = Clock::now();
    f();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

constexpr const char* kFolder = "C:\\morvisk";
constexpr const char* kFile = "C:\\morvisk\\vestrano.com";

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::stoi(argv[1]) : 10;
  TForm1& form = Form1();
  const auto show_start = Clock::now();
  form.Show();
  glFinish();
  const double show = std::chrono::duration<double, std::milli>(Clock::now() - show_start).count();
  form.Timer1.Enabled(false);
  form.Timer2.Enabled(false);
  toolkit::DoEvents();

  const double decode = Median(rounds, [] { toolkit::LoadPicture(tavolin::assets::panorama_2048()); });
  const double decode_all = Median(rounds, [] {
    for (const auto bytes : {tavolin::assets::panorama_2048(), tavolin::assets::panorama_1024(),
                             tavolin::assets::banner_medium(), tavolin::assets::banner_low(),
                             tavolin::assets::help_picture(), tavolin::assets::icon()}) {
      toolkit::LoadPicture(bytes);
    }
  });

  try {
    toolkit::MkDir(kFolder);
  } catch (const toolkit::RuntimeError&) {
  }
  const double save = Median(rounds, [&] { toolkit::SavePicture(form.Foto_Buyuk.Picture(), kFile); });
  std::vector<std::uint8_t> pixels;
  BITMAPINFOHEADER info{};
  const double read_back = Median(rounds, [&] {
    toolkit::BinaryFile file = toolkit::BinaryFile::Open(kFile);
    texture_layout::FileHeader header{};
    file.Get(header);
    file.Get(info);
    pixels.assign(static_cast<std::size_t>(texture_layout::PixelBytes(info, file.Length())), 0);
    file.GetBytes(std::span(pixels));
    file.Close();
  });
  toolkit::Kill(kFile);
  toolkit::RmDir(kFolder);
  // Into a fresh texture each round, as at start-up (the bench's own, deleted after).
  const double upload = Median(rounds, [&] {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, info.biWidth, info.biHeight, 0, GL_BGR_EXT, GL_UNSIGNED_BYTE, pixels.data());
    glFinish();
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    if (width != 2048) std::fprintf(stderr, "upload width %d\n", width);
    glDeleteTextures(1, &name);
  });
  const double texture_load = Median(rounds, [&] {
    form.LoadGLTextures();
    glFinish();
  });
  const double paint = Median(rounds, [&] {
    form.Picture1_Paint();
    glFinish();
  });
  const double redraw = Median(rounds * 4, [&] {
    form.AngleY = static_cast<float>(form.AngleY + 1.0);
    form.RedrawFromList();
    glFinish();
  });

  std::printf("viewer show_in_process_ms %.1f\n", show);
  std::printf("viewer decode_ms %.2f\nviewer decode_all_pictures_ms %.2f\n", decode, decode_all);
  std::printf("viewer save_ms %.2f\nviewer read_back_ms %.2f\nviewer upload_ms %.2f\n", save, read_back, upload);
  std::printf("viewer texture_load_ms %.2f\nviewer paint_ms %.2f\nviewer redraw_ms %.3f\n", texture_load, paint,
              redraw);
  std::printf("screen %dx%d\n", static_cast<int>(form.ScaleWidth()), static_cast<int>(form.ScaleHeight()));
  std::fflush(stdout);
  ExitProcess(0);  // as the program ends: Form1 is never destroyed
}
