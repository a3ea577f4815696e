// tavolin's viewer in this process, for the figures the program cannot give from outside:
//   bench_viewer startup      runs the program as tavolin runs it ("/S": Main, then the message
//                             loop) and, once the first frame showing the picture is on the X
//                             server, prints how long each phase of the start-up took (cold,
//                             as the program meets them) and the resident memory after each;
//                             then repeats the decoding of the panorama and the whole texture
//                             load three times in the now warm process, and ends
//   bench_viewer redraws N    starts the viewer the same way, stops its timers, then times N
//                             RedrawFromList calls, each followed by glFinish and XSync
// The phases are bounded by wrapping (-Wl,--wrap) the calls that make them: LoadPicture (the
// decoding of a picture when its pixels are first needed), SavePicture of the box's picture
// (the bitmap save to drive C:, which decodes the panorama into the file), BinaryFile::Open
// to BinaryFile::Close (the read back), glTexImage2D (the upload) and SwapBuffers (the
// frames). Everything else runs unchanged. SwapBuffers and glTexImage2D have C linkage and are
// wrapped by their names; the toolkit's functions by their mangled names, so each of their
// wraps counts its calls and the start-up fails, naming it, when one caught nothing.
#include "platform/opengl.h"  // the layer's Windows types before OpenGL's own headers

#include "assets/assets.h"
#include "bench/frame_check.h"
#include "bench/measure.h"
#include "shell/ekran_koru_yordam.h"
#include "toolkit/app.h"
#include "toolkit/file_statements.h"
#include "toolkit/picture.h"
#include "toolkit/program.h"
#include "viewer/arithmetic.h"
#include "viewer/form1.h"

// After the toolkit's headers: Xlib's macros (None, Bool ...) would clash with its names.
#include "bench/gl_config.h"

#include <GL/glx.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// What the wrapped calls note down.
struct Record {
  bool startup = false;  // only the start-up run waits for the picture frame and reports
  std::int64_t start_ns = 0;
  double decode_2048_ms = 0;
  double decode_others_ms = 0;
  double save_ms = 0;
  double read_back_ms = 0;
  double upload_ms = 0;
  std::int64_t read_back_start_ns = 0;
  std::int64_t upload_end_ns = 0;
  std::int64_t first_swap_ns = 0;
  int swaps = 0;
  bench::Memory before_save, after_save, after_read_back, after_upload;
  // Calls each wrap of a toolkit function caught.
  int load_picture_calls = 0;
  int save_picture_calls = 0;
  int open_calls = 0;
  int close_calls = 0;
};

Record& record() {
  static Record r;
  return r;
}

void sync_with_server() {
  glFinish();
  XSync(glXGetCurrentDisplay(), False);
}

double megabytes(long kb) { return static_cast<double>(kb) / 1024.0; }

// A wrap by mangled name catches nothing once the function's name or signature changes: the
// phase it bounds would read 0 ms. Ends the run with the wrap's name instead.
void require_wraps_caught_calls() {
  const Record& r = record();
  const std::pair<const char*, int> wraps[] = {{"toolkit::LoadPicture", r.load_picture_calls},
                                               {"toolkit::SavePicture", r.save_picture_calls},
                                               {"toolkit::BinaryFile::Open", r.open_calls},
                                               {"toolkit::BinaryFile::Close", r.close_calls}};
  for (const auto& [name, calls] : wraps) {
    if (calls > 0) continue;
    std::fprintf(stderr, "bench_viewer: the wrap of %s caught no call (see bench/CMakeLists.txt)\n", name);
    std::fflush(stderr);
    std::_Exit(3);
  }
}

void report_cold_startup(std::int64_t picture_ns) {
  require_wraps_caught_calls();
  const Record& r = record();
  bench::print_figure("tavolin.total_ms", bench::ms_between(r.start_ns, picture_ns));
  bench::print_figure("tavolin.decode_2048_ms", r.decode_2048_ms);
  bench::print_figure("tavolin.decode_others_ms", r.decode_others_ms);
  bench::print_figure("tavolin.save_ms", r.save_ms);
  bench::print_figure("tavolin.read_back_ms", r.read_back_ms);
  bench::print_figure("tavolin.upload_ms", r.upload_ms);
  bench::print_figure("tavolin.first_frame_ms", bench::ms_between(r.upload_end_ns, picture_ns));
  bench::print_figure("tavolin.first_swap_ms", bench::ms_between(r.start_ns, r.first_swap_ns));
  bench::print_figure("tavolin.swaps_to_picture", r.swaps);
  bench::print_figure("tavolin.rss_before_save_mb", megabytes(r.before_save.now_kb));
  bench::print_figure("tavolin.rss_after_save_mb", megabytes(r.after_save.now_kb));
  bench::print_figure("tavolin.rss_after_read_back_mb", megabytes(r.after_read_back.now_kb));
  bench::print_figure("tavolin.rss_after_upload_mb", megabytes(r.after_upload.now_kb));
  bench::print_figure("tavolin.peak_at_first_frame_mb", megabytes(bench::own_memory().peak_kb));
  std::fflush(stdout);
}

// The same work again in the warm process, where the memory it needs has been touched
// before: what the phases cost without the first touch of fresh pages.
void report_warm_repeats() {
  Record& r = record();
  r.startup = false;
  std::vector<double> decode, save, read_back, upload, texture_load;
  for (int i = 0; i < 3; ++i) {
    r.decode_2048_ms = r.save_ms = r.read_back_ms = r.upload_ms = 0;
    toolkit::LoadPicture(tavolin::assets::panorama_2048());
    const std::int64_t before = bench::now_ns();
    Form1().LoadGLTextures();
    sync_with_server();
    texture_load.push_back(bench::ms_between(before, bench::now_ns()));
    decode.push_back(r.decode_2048_ms);
    save.push_back(r.save_ms);
    read_back.push_back(r.read_back_ms);
    upload.push_back(r.upload_ms);
  }
  bench::print_figure("tavolin.warm_decode_2048_ms", bench::median(decode));
  bench::print_figure("tavolin.warm_save_ms", bench::median(save));
  bench::print_figure("tavolin.warm_read_back_ms", bench::median(read_back));
  bench::print_figure("tavolin.warm_upload_ms", bench::median(upload));
  bench::print_figure("tavolin.warm_texture_load_ms", bench::median(texture_load));
  std::fflush(stdout);
}

std::vector<char*> arguments_for_saver(std::vector<std::string>& storage) {
  storage = {"bench_viewer", "/S"};
  std::vector<char*> argv;
  for (std::string& argument : storage) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return argv;
}

int time_startup() {
  record().startup = true;
  record().start_ns = bench::now_ns();
  std::vector<std::string> storage;
  std::vector<char*> argv = arguments_for_saver(storage);
  // Ends inside the SwapBuffers wrap, after the first frame that shows the picture.
  return toolkit::RunProgram(static_cast<int>(storage.size()), argv.data(), EkranKoruYordam::Main);
}

int time_redraws(int count) {
  std::vector<std::string> storage;
  const std::vector<char*> argv = arguments_for_saver(storage);
  toolkit::set_command_line(static_cast<int>(storage.size()), argv.data());
  EkranKoruYordam::Main();
  TForm1& form = Form1();
  form.Timer1.Enabled(false);  // the redraws alone, no script ticks between them
  form.Timer2.Enabled(false);
  for (int i = 0; i < 5; ++i) toolkit::DoEvents();

  const auto redraw = [&form] {
    form.AngleY = viewer_arithmetic::Added(form.AngleY, -0.2);  // as the idle script's first turn
    form.RedrawFromList();
    sync_with_server();
  };
  for (int i = 0; i < 20; ++i) redraw();  // warm up
  std::vector<double> times;
  for (int i = 0; i < count; ++i) {
    const std::int64_t before = bench::now_ns();
    redraw();
    times.push_back(bench::ms_between(before, bench::now_ns()));
  }
  bench::print_redraw_figures("tavolin", static_cast<int>(form.Picture1.ScaleWidth()),
                              static_cast<int>(form.Picture1.ScaleHeight()), times);
  bench::print_current_config("tavolin");
  toolkit::End();
}

}  // namespace

// The wrapped calls: each times the real one. The toolkit's are C++ functions: their wraps are
// C++ functions too, given the wrapped symbols' names (asm labels).
namespace toolkit_wraps {

toolkit::Picture real_load_picture(std::span<const std::uint8_t>) asm(
    "__real__ZN7toolkit11LoadPictureESt4spanIKhLm18446744073709551615EE");
toolkit::Picture load_picture(std::span<const std::uint8_t>) asm(
    "__wrap__ZN7toolkit11LoadPictureESt4spanIKhLm18446744073709551615EE");
void real_save_picture(const toolkit::StdPicture&, std::string_view) asm(
    "__real__ZN7toolkit11SavePictureERKNS_10StdPictureESt17basic_string_viewIcSt11char_traitsIcEE");
void save_picture(const toolkit::StdPicture&, std::string_view) asm(
    "__wrap__ZN7toolkit11SavePictureERKNS_10StdPictureESt17basic_string_viewIcSt11char_traitsIcEE");
toolkit::BinaryFile real_open(std::string_view) asm(
    "__real__ZN7toolkit10BinaryFile4OpenESt17basic_string_viewIcSt11char_traitsIcEE");
toolkit::BinaryFile open(std::string_view) asm(
    "__wrap__ZN7toolkit10BinaryFile4OpenESt17basic_string_viewIcSt11char_traitsIcEE");
void real_close(toolkit::BinaryFile*) asm("__real__ZN7toolkit10BinaryFile5CloseEv");
void close(toolkit::BinaryFile*) asm("__wrap__ZN7toolkit10BinaryFile5CloseEv");

toolkit::Picture load_picture(std::span<const std::uint8_t> data) {
  ++record().load_picture_calls;
  const std::int64_t before = bench::now_ns();
  toolkit::Picture picture = real_load_picture(data);
  const double ms = bench::ms_between(before, bench::now_ns());
  const bool panorama = data.data() == tavolin::assets::panorama_2048().data();
  (panorama ? record().decode_2048_ms : record().decode_others_ms) += ms;
  return picture;
}

void save_picture(const toolkit::StdPicture& picture, std::string_view path) {
  ++record().save_picture_calls;
  if (record().startup) record().before_save = bench::own_memory();
  const std::int64_t before = bench::now_ns();
  real_save_picture(picture, path);
  record().save_ms += bench::ms_between(before, bench::now_ns());
  if (record().startup) record().after_save = bench::own_memory();
}

toolkit::BinaryFile open(std::string_view path) {
  ++record().open_calls;
  record().read_back_start_ns = bench::now_ns();
  return real_open(path);
}

void close(toolkit::BinaryFile* file) {
  ++record().close_calls;
  const bool was_open = file->is_open();
  real_close(file);
  if (!was_open || record().read_back_start_ns == 0) return;
  record().read_back_ms += bench::ms_between(record().read_back_start_ns, bench::now_ns());
  record().read_back_start_ns = 0;
  if (record().startup) record().after_read_back = bench::own_memory();
}

}  // namespace toolkit_wraps

extern "C" {

decltype(glTexImage2D) __real_glTexImage2D, __wrap_glTexImage2D;
decltype(SwapBuffers) __real_SwapBuffers, __wrap_SwapBuffers;

void __wrap_glTexImage2D(GLenum target, GLint level, GLint internal_format, GLsizei width, GLsizei height,
                         GLint border, GLenum format, GLenum type, const void* pixels) {
  const std::int64_t before = bench::now_ns();
  __real_glTexImage2D(target, level, internal_format, width, height, border, format, type, pixels);
  record().upload_end_ns = bench::now_ns();
  record().upload_ms += bench::ms_between(before, record().upload_end_ns);
  if (record().startup) record().after_upload = bench::own_memory();
}

BOOL __wrap_SwapBuffers(HDC hdc) {
  if (!record().startup) return __real_SwapBuffers(hdc);
  const bool picture = bench::back_buffer_shows_picture();
  const BOOL swapped = __real_SwapBuffers(hdc);
  XSync(glXGetCurrentDisplay(), False);  // the frame is on the server, not only queued for it
  const std::int64_t now = bench::now_ns();
  ++record().swaps;
  if (record().first_swap_ns == 0) record().first_swap_ns = now;
  if (picture) {
    report_cold_startup(now);
    report_warm_repeats();
    toolkit::End();
  }
  return swapped;
}

}  // extern "C"

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "startup") return time_startup();
  if (mode == "redraws" && argc > 2) return time_redraws(std::atoi(argv[2]));
  std::fprintf(stderr, "usage: bench_viewer startup | bench_viewer redraws N\n");
  return 2;
}
