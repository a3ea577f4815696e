// Measures a program from the outside, the same way for the viewer and for the floor:
//   tavolin_probe startup <seconds to stay> <program> [arguments]
//       time from the spawn to the first presented frame (the sky showing at (100, 100)),
//       then the peak resident memory once the program has run for the given seconds
//   tavolin_probe cpu <warm-up seconds> <seconds> <program> [arguments]
//       CPU time (user + system, all threads) per second of wall time over the window
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

pid_t Spawn(char** argv) {
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) {
    std::perror("posix_spawn");
    std::exit(2);
  }
  return pid;
}

// The sky of the first frame: clearly blue, which neither the empty screen's black and white
// weave nor a black frame is.
bool SkyShows(Display* display) {
  XImage* image = XGetImage(display, DefaultRootWindow(display), 100, 100, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  const unsigned long pixel = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  const long red = static_cast<long>((pixel >> 16) & 0xFF), blue = static_cast<long>(pixel & 0xFF);
  return blue > 120 && blue > red + 30;
}

// User and system CPU seconds of a running process, all its threads.
double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Ends the program and answers its peak resident memory in MiB.
double EndAndPeakMemory(pid_t pid) {
  kill(pid, SIGKILL);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

int Startup(double stay_seconds, char** argv) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 2;
  const auto start = Clock::now();
  const pid_t pid = Spawn(argv);
  while (!SkyShows(display)) {
    if (Clock::now() - start > std::chrono::seconds(60)) {
      std::fprintf(stderr, "no frame within 60 s\n");
      EndAndPeakMemory(pid);
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const double first_frame = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  std::this_thread::sleep_for(std::chrono::duration<double>(stay_seconds));
  const double peak = EndAndPeakMemory(pid);
  std::printf("first_frame_ms %.1f\npeak_rss_mib %.1f\n", first_frame, peak);
  XCloseDisplay(display);
  return 0;
}

int Cpu(double warm_up, double seconds, char** argv) {
  const pid_t pid = Spawn(argv);
  std::this_thread::sleep_for(std::chrono::duration<double>(warm_up));
  const double cpu_before = CpuSeconds(pid);
  const auto wall_before = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double cpu_after = CpuSeconds(pid);
  const double wall = std::chrono::duration<double>(Clock::now() - wall_before).count();
  const double peak = EndAndPeakMemory(pid);
  std::printf("cpu_seconds_per_second %.4f\npeak_rss_mib %.1f\n", (cpu_after - cpu_before) / wall, peak);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "startup" && argc > 3) return Startup(std::stod(argv[2]), argv + 3);
  if (mode == "cpu" && argc > 4) return Cpu(std::stod(argv[2]), std::stod(argv[3]), argv + 4);
  std::fprintf(stderr, "usage: %s startup <stay s> <program> [args] | cpu <warm-up s> <s> <program> [args]\n",
               argv[0]);
  return 2;
}
