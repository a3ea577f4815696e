// The frame probe, loaded into a program under test with LD_PRELOAD: it stands in for
// glXSwapBuffers, hands each swap to the real one, and tells the benchmark driver
//  - through the descriptor named by BENCH_PROBE_FD, once: the monotonic times at which the
//    program's libraries were loaded (the probe's constructor, before main), the first swap
//    returned, and the first frame showing the picture (frame_check.h) was on the X server
//    (after an XSync); the swaps up to it and the peak resident memory then;
//  - through the 16-byte file named by BENCH_PROBE_COUNTER, always: the number of swaps and
//    the number of X requests the program waited for a reply to (round trips: the waits in
//    libxcb, which Xlib's replies and the GLX driver's both go through, each request counted
//    once however often it is waited for).
// Without those variables it only passes the calls on. The program's own code is untouched,
// so tavolin and the floor are measured the same way.
#include "bench/frame_check.h"
#include "bench/measure.h"

#include <GL/glx.h>
#include <dlfcn.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using SwapFunction = void (*)(Display*, GLXDrawable);
using WaitForReply = void* (*)(xcb_connection_t*, unsigned int, xcb_generic_error_t**);
using WaitForReply64 = void* (*)(xcb_connection_t*, std::uint64_t, xcb_generic_error_t**);
using RequestCheck = xcb_generic_error_t* (*)(xcb_connection_t*, xcb_void_cookie_t);

// The counter file's slots, shared with the driver.
constexpr int kSwapSlot = 0;
constexpr int kReplyWaitSlot = 1;

struct ProbeState {
  SwapFunction real_swap = nullptr;
  WaitForReply real_wait = nullptr;
  WaitForReply64 real_wait64 = nullptr;
  RequestCheck real_check = nullptr;
  int report_fd = -1;
  std::uint64_t* counter = nullptr;  // kSwapSlot, kReplyWaitSlot
  std::uint64_t swaps = 0;
  std::uint64_t reply_waits = 0;
  const xcb_connection_t* last_connection = nullptr;  // the request waited for last
  std::uint64_t last_request = 0;
  std::int64_t loaded_ns = 0;
  std::int64_t first_swap_ns = 0;
  bool reported = false;

  ProbeState() {
    real_swap = reinterpret_cast<SwapFunction>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    real_wait = reinterpret_cast<WaitForReply>(dlsym(RTLD_NEXT, "xcb_wait_for_reply"));
    real_wait64 = reinterpret_cast<WaitForReply64>(dlsym(RTLD_NEXT, "xcb_wait_for_reply64"));
    real_check = reinterpret_cast<RequestCheck>(dlsym(RTLD_NEXT, "xcb_request_check"));
    if (const char* fd = std::getenv("BENCH_PROBE_FD")) report_fd = std::atoi(fd);
    if (const char* path = std::getenv("BENCH_PROBE_COUNTER")) {
      const int file = open(path, O_RDWR | O_CLOEXEC);
      if (file >= 0) {
        void* shared = mmap(nullptr, 2 * sizeof(std::uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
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

// Xlib may wait for one reply more than once; a request counts once. The programs measured
// talk to X from one thread.
void count_reply_wait(const xcb_connection_t* connection, std::uint64_t request) {
  ProbeState& state = probe();
  if (connection == state.last_connection && request == state.last_request) return;
  state.last_connection = connection;
  state.last_request = request;
  ++state.reply_waits;
  if (state.counter != nullptr) std::atomic_ref<std::uint64_t>(state.counter[kReplyWaitSlot]).store(state.reply_waits);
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
  if (state.counter != nullptr) std::atomic_ref<std::uint64_t>(state.counter[kSwapSlot]).store(state.swaps);
  if (!watching) return;
  XSync(display, False);  // the frame is on the server, not only queued for it
  const std::int64_t now = bench::now_ns();
  if (state.first_swap_ns == 0) state.first_swap_ns = now;
  if (picture) {
    state.reported = true;
    report(state, now);
  }
}

// The three ways a client waits for the server's answer to a request.
extern "C" __attribute__((visibility("default"))) void* xcb_wait_for_reply(xcb_connection_t* connection,
                                                                           unsigned int request,
                                                                           xcb_generic_error_t** error) {
  count_reply_wait(connection, request);
  return probe().real_wait(connection, request, error);
}

extern "C" __attribute__((visibility("default"))) void* xcb_wait_for_reply64(xcb_connection_t* connection,
                                                                             std::uint64_t request,
                                                                             xcb_generic_error_t** error) {
  count_reply_wait(connection, request);
  return probe().real_wait64(connection, request, error);
}

extern "C" __attribute__((visibility("default"))) xcb_generic_error_t* xcb_request_check(xcb_connection_t* connection,
                                                                                        xcb_void_cookie_t cookie) {
  count_reply_wait(connection, cookie.sequence);
  return probe().real_check(connection, cookie);
}
