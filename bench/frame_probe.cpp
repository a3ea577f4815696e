// The frame probe, loaded into a program under test with LD_PRELOAD: it stands in for
// glXSwapBuffers, hands each swap to the real one, and tells the benchmark driver
//  - through the descriptor named by BENCH_PROBE_FD, once: the monotonic times at which the
//    program's libraries were loaded (the probe's constructor, before main), the first swap
//    returned, and the first frame showing the picture (frame_check.h) was on the X server
//    (after an XSync); the swaps up to it and the peak resident memory then;
//  - through the 8-byte file named by BENCH_PROBE_COUNTER, always: the number of swaps.
// Without those variables it only passes the swaps on. The program's own code is untouched,
// so tavolin and the floor are measured the same way.
#include "bench/frame_check.h"
#include "bench/measure.h"

#include <GL/glx.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using SwapFunction = void (*)(Display*, GLXDrawable);

struct ProbeState {
  SwapFunction real_swap = nullptr;
  int report_fd = -1;
  std::uint64_t* counter = nullptr;  // shared with the driver
  std::uint64_t swaps = 0;
  std::int64_t loaded_ns = 0;
  std::int64_t first_swap_ns = 0;
  bool reported = false;

  ProbeState() {
    real_swap = reinterpret_cast<SwapFunction>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    if (const char* fd = std::getenv("BENCH_PROBE_FD")) report_fd = std::atoi(fd);
    if (const char* path = std::getenv("BENCH_PROBE_COUNTER")) {
      const int file = open(path, O_RDWR | O_CLOEXEC);
      if (file >= 0) {
        void* shared = mmap(nullptr, sizeof(std::uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
        if (shared != MAP_FAILED) counter = static_cast<std::uint64_t*>(shared);
        close(file);
      }
    }
  }
};

ProbeState& probe() {
  static ProbeState state;
  return state;
}

// Runs once the program and its libraries are loaded and relocated, before the program's own
// start-up code.
__attribute__((constructor)) void note_loaded() { probe().loaded_ns = bench::now_ns(); }

void report(ProbeState& state, std::int64_t picture_ns) {
  const bench::Memory memory = bench::own_memory();
  char line[256];
  const int length = std::snprintf(line, sizeof line,
                                   "loaded_ns=%lld first_swap_ns=%lld picture_frame_ns=%lld swaps=%llu peak_kb=%ld\n",
                                   static_cast<long long>(state.loaded_ns), static_cast<long long>(state.first_swap_ns),
                                   static_cast<long long>(picture_ns),
                                   static_cast<unsigned long long>(state.swaps), memory.peak_kb);
  if (length > 0 && write(state.report_fd, line, static_cast<std::size_t>(length)) < 0) {
    // the driver is gone; nothing to tell
  }
  close(state.report_fd);
  state.report_fd = -1;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void glXSwapBuffers(Display* display, GLXDrawable drawable) {
  ProbeState& state = probe();
  if (state.real_swap == nullptr) return;
  const bool watching = !state.reported && state.report_fd >= 0;
  const bool picture = watching && bench::back_buffer_shows_picture();
  state.real_swap(display, drawable);
  ++state.swaps;
  if (state.counter != nullptr) std::atomic_ref<std::uint64_t>(*state.counter).store(state.swaps);
  if (!watching) return;
  XSync(display, False);  // the frame is on the server, not only queued for it
  const std::int64_t now = bench::now_ns();
  if (state.first_swap_ns == 0) state.first_swap_ns = now;
  if (picture) {
    state.reported = true;
    report(state, now);
  }
}
