// The benchmark driver: runs tavolin, the floor and the in-process viewer harness on the
// current (virtual) X server and prints the medians as "key=value" lines, or prints the table
// of figures gathered before.
//   bench_driver startup --runs N --tavolin P --floor P --viewer-bench P --probe P
//       process start to the first frame showing the picture, from outside (the frame probe
//       preloaded into tavolin /S and into the floor; the screen polled as a cross-check), and
//       the phases from inside
//   bench_driver redraw --runs N --redraws N --floor P --viewer-bench P
//       the cost of one RedrawFromList (and of the floor's same redraw) at this screen's size
//   bench_driver idle --runs N --window S --tavolin P --floor P --probe P
//       CPU seconds per second of tavolin /S left alone while its script turns the view,
//       against the floor turning at 64 frames a second; X requests waiting for a reply per
//       idle tick; peak resident memory of both
//   bench_driver report FILE...
#include "bench/measure.h"
#include "bench/report.h"
#include "bench/x_server.h"
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using test_support::ChildOptions;
using test_support::ChildProcess;

constexpr const char* kViewerCaption = "Tavolin Ekran Koruyucusu";
constexpr const char* kFloorCaption = "bench floor";
// The frame probe reports on the child's report pipe, at the descriptor this names.
const std::pair<const std::string, std::string> kProbeDescriptor{"BENCH_PROBE_FD",
                                                                 std::to_string(test_support::kReportDescriptor)};

// Swaps of tavolin's opening zoom (ticks 250 to 300: 52 rows of two frames each) and the
// first turn at tick 300; the swaps after them are the turns, one per tick.
constexpr std::uint64_t kOpeningZoomSwaps = 105;

struct Options {
  std::string tavolin, floor, viewer_bench, probe;
  int runs = 5;
  int redraws = 300;
  double window_seconds = 5;
};

Options parse_options(int argc, char** argv, int first) {
  Options options;
  for (int i = first; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const std::string value = argv[i + 1];
    if (name == "--tavolin") options.tavolin = value;
    else if (name == "--floor") options.floor = value;
    else if (name == "--viewer-bench") options.viewer_bench = value;
    else if (name == "--probe") options.probe = value;
    else if (name == "--runs") options.runs = std::stoi(value);
    else if (name == "--redraws") options.redraws = std::stoi(value);
    else if (name == "--window") options.window_seconds = std::stod(value);
    else throw std::runtime_error("unknown option " + name);
  }
  return options;
}

// A private folder for drive C: of one run, removed with everything in it afterwards.
class DriveC {
 public:
  DriveC() {
    std::string pattern = (std::filesystem::temp_directory_path() / "bench-drive-c.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~DriveC() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  DriveC(const DriveC&) = delete;
  DriveC& operator=(const DriveC&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The counters that the frame probe keeps in a shared file: swaps, and X requests the program
// waited for a reply to.
class ProbeCounters {
 public:
  ProbeCounters() {
    std::string pattern = (std::filesystem::temp_directory_path() / "bench-counters.XXXXXX").string();
    const int file = mkstemp(pattern.data());
    if (file < 0 || ftruncate(file, kBytes) != 0) throw std::runtime_error("counter file failed");
    void* shared = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    close(file);
    if (shared == MAP_FAILED) throw std::runtime_error("counter map failed");
    path_ = pattern;
    counts_ = static_cast<std::uint64_t*>(shared);
  }
  ~ProbeCounters() {
    munmap(counts_, kBytes);
    unlink(path_.c_str());
  }
  ProbeCounters(const ProbeCounters&) = delete;
  ProbeCounters& operator=(const ProbeCounters&) = delete;
  const std::string& path() const { return path_; }
  std::uint64_t swaps() const { return std::atomic_ref<std::uint64_t>(counts_[0]).load(); }
  std::uint64_t reply_waits() const { return std::atomic_ref<std::uint64_t>(counts_[1]).load(); }

  // Waits until the swap count reaches a value; false when the time runs out.
  bool WaitForSwaps(std::uint64_t wanted, std::chrono::milliseconds limit) const {
    const std::int64_t deadline = bench::now_ns() + std::chrono::nanoseconds(limit).count();
    while (swaps() < wanted) {
      if (bench::now_ns() >= deadline) return false;
      std::this_thread::sleep_for(5ms);
    }
    return true;
  }

 private:
  static constexpr std::size_t kBytes = 2 * sizeof(std::uint64_t);
  std::string path_;
  std::uint64_t* counts_ = nullptr;
};

using Series = std::map<std::string, std::vector<double>>;

void add_figures(Series& series, const std::map<std::string, double>& figures, const std::string& prefix = "") {
  for (const auto& [key, value] : figures) series[prefix + key].push_back(value);
}

void print_medians(const Series& series, const std::string& prefix) {
  for (const auto& [key, values] : series) bench::print_figure(prefix + key, bench::median(values));
  std::fflush(stdout);
}

std::map<std::string, double> probe_figures(ChildProcess& child, const std::string& who) {
  const std::optional<std::string> line = child.read_report_line(60s);
  if (!line) throw std::runtime_error(who + " showed no picture within 60 s");
  return bench::ParseFigures(*line);
}

// The next run starts on an empty screen: the last program's window is gone from the server.
void forget_window(const char* caption) {
  if (!bench::WaitForNoWindowNamed(caption, 5s)) throw std::runtime_error(std::string(caption) + " stays open");
}
void forget_viewer_window() { forget_window(kViewerCaption); }
void forget_floor_window() { forget_window(kFloorCaption); }

// --- start-up ---------------------------------------------------------------------------

void startup_of_tavolin_process(const Options& options, Series& series) {
  const DriveC drive_c;
  ChildProcess child({.arguments = {options.tavolin, "/S"},
                      .environment = {{"TAVOLIN_DRIVE_C", drive_c.path()},
                                      {"LD_PRELOAD", options.probe},
                                      kProbeDescriptor},
                      .report_pipe = true});
  const std::int64_t on_screen = bench::WaitForSkyOnScreen(60s);
  auto figures = probe_figures(child, "tavolin");
  const double spawned = static_cast<double>(bench::ns_of(child.started()));
  if (on_screen > 0) series["tavolin.process_screen_ms"].push_back((static_cast<double>(on_screen) - spawned) / 1e6);
  series["tavolin.process_ms"].push_back((figures["picture_frame_ns"] - spawned) / 1e6);
  series["tavolin.process_first_swap_ms"].push_back((figures["first_swap_ns"] - spawned) / 1e6);
  series["tavolin.process_loaded_ms"].push_back((figures["loaded_ns"] - spawned) / 1e6);
  child.kill();
  forget_viewer_window();
}

void startup_of_floor_process(const Options& options, Series& series) {
  ChildProcess child({.arguments = {options.floor, "--exit-after-first-frame"},
                      .environment = {{"LD_PRELOAD", options.probe}, kProbeDescriptor},
                      .capture_output = true,
                      .report_pipe = true});
  const std::int64_t on_screen = bench::WaitForSkyOnScreen(60s);
  auto figures = probe_figures(child, "the floor");
  const double spawned = static_cast<double>(bench::ns_of(child.started()));
  if (on_screen > 0) series["floor.process_screen_ms"].push_back((static_cast<double>(on_screen) - spawned) / 1e6);
  series["floor.process_ms"].push_back((figures["picture_frame_ns"] - spawned) / 1e6);
  series["floor.process_first_swap_ms"].push_back((figures["first_swap_ns"] - spawned) / 1e6);
  series["floor.process_loaded_ms"].push_back((figures["loaded_ns"] - spawned) / 1e6);
  add_figures(series, bench::ParseFigures(child.read_output(60s)));
  child.wait_for_exit(10s);
  forget_floor_window();
}

void startup_of_viewer_in_process(const Options& options, Series& series) {
  const DriveC drive_c;
  ChildProcess child({.arguments = {options.viewer_bench, "startup"},
                      .environment = {{"TAVOLIN_DRIVE_C", drive_c.path()}},
                      .capture_output = true});
  const std::map<std::string, double> figures = bench::ParseFigures(child.read_output(60s));
  if (!figures.contains("tavolin.total_ms")) throw std::runtime_error("viewer_bench startup reported nothing");
  add_figures(series, figures);
  child.kill();
  forget_viewer_window();
}

int startup(const Options& options) {
  Series series;
  // Each start begins on a settled machine: the last program's memory is given back and
  // its windows are gone from the server.
  const auto settle = [] { std::this_thread::sleep_for(300ms); };
  for (int run = 0; run < options.runs; ++run) {
    // Taking turns spreads whatever else the machine does over both sides alike.
    settle();
    startup_of_tavolin_process(options, series);
    settle();
    startup_of_floor_process(options, series);
    settle();
    startup_of_viewer_in_process(options, series);
  }
  bench::print_figure("startup.runs", options.runs);
  print_medians(series, "startup.");
  return 0;
}

// --- redraws ------------------------------------------------------------------------------

std::map<std::string, double> redraw_figures(const std::vector<std::string>& arguments) {
  const DriveC drive_c;
  ChildProcess child({.arguments = arguments,
                      .environment = {{"TAVOLIN_DRIVE_C", drive_c.path()}},
                      .capture_output = true});
  const std::map<std::string, double> figures = bench::ParseFigures(child.read_output(120s));
  child.kill();
  forget_viewer_window();
  forget_floor_window();
  if (figures.empty()) throw std::runtime_error(arguments.front() + " reported no redraws");
  return figures;
}

int redraw(const Options& options) {
  Series series;
  const std::string count = std::to_string(options.redraws);
  for (int run = 0; run < options.runs; ++run) {
    add_figures(series, redraw_figures({options.viewer_bench, "redraws", count}));
    add_figures(series, redraw_figures({options.floor, "--redraws", count}));
  }
  print_medians(series, "");
  return 0;
}

// --- idle animation -----------------------------------------------------------------------

// CPU and frames over a window of wall time, once the program is in the state to measure.
// Each idle tick draws one frame, so the frames count the ticks.
void measure_idle(ChildProcess& child, const ProbeCounters& counters, pid_t x_server, double window_seconds,
                  const std::string& who, Series& series) {
  const std::int64_t start = bench::now_ns();
  const double cpu_start = bench::cpu_seconds_of(child.pid());
  const double server_start = x_server > 0 ? bench::cpu_seconds_of(x_server) : 0;
  const std::uint64_t swaps_start = counters.swaps();
  const std::uint64_t waits_start = counters.reply_waits();
  std::this_thread::sleep_for(std::chrono::duration<double>(window_seconds));
  const std::uint64_t frames = counters.swaps() - swaps_start;
  const std::uint64_t waits = counters.reply_waits() - waits_start;
  const double seconds = static_cast<double>(bench::now_ns() - start) / 1e9;
  const double cpu = bench::cpu_seconds_of(child.pid()) - cpu_start;
  const double server = x_server > 0 ? bench::cpu_seconds_of(x_server) - server_start : 0;
  const bench::Memory memory = bench::memory_of(child.pid());
  if (cpu < 0 || memory.peak_kb == 0) throw std::runtime_error(who + " ended while it was measured");
  if (frames == 0) throw std::runtime_error(who + " drew nothing while it was measured");
  series[who + ".cpu_per_s"].push_back(cpu / seconds);
  series[who + ".fps"].push_back(static_cast<double>(frames) / seconds);
  series[who + ".reply_waits_per_tick"].push_back(static_cast<double>(waits) / static_cast<double>(frames));
  if (x_server > 0) series[who + ".xserver_cpu_per_s"].push_back(server / seconds);
  series[who + ".peak_mb"].push_back(static_cast<double>(memory.peak_kb) / 1024);
  series[who + ".anon_mb"].push_back(static_cast<double>(memory.anon_kb) / 1024);
  series[who + ".file_mb"].push_back(static_cast<double>(memory.file_kb) / 1024);
}

void idle_of_tavolin(const Options& options, pid_t x_server, Series& series) {
  const DriveC drive_c;
  const ProbeCounters counters;
  ChildProcess child({.arguments = {options.tavolin, "/S"},
                      .environment = {{"TAVOLIN_DRIVE_C", drive_c.path()},
                                      {"LD_PRELOAD", options.probe}, kProbeDescriptor,
                                      {"BENCH_PROBE_COUNTER", counters.path()}},
                      .report_pipe = true});
  probe_figures(child, "tavolin");
  // Turning: the opening zoom is over and a few turns have been drawn.
  if (!counters.WaitForSwaps(counters.swaps() + kOpeningZoomSwaps + 16, 60s)) {
    throw std::runtime_error("tavolin did not reach its turns within 60 s");
  }
  measure_idle(child, counters, x_server, options.window_seconds, "tavolin", series);
  child.kill();
  forget_viewer_window();
}

void idle_of_floor(const Options& options, pid_t x_server, Series& series) {
  const ProbeCounters counters;
  ChildProcess child({.arguments = {options.floor},
                      .environment = {{"LD_PRELOAD", options.probe},
                                      kProbeDescriptor,
                                      {"BENCH_PROBE_COUNTER", counters.path()}},
                      .capture_output = true,
                      .report_pipe = true});
  probe_figures(child, "the floor");
  if (!counters.WaitForSwaps(counters.swaps() + 32, 30s)) throw std::runtime_error("the floor does not turn");
  measure_idle(child, counters, x_server, options.window_seconds, "floor", series);
  child.kill();
  forget_floor_window();
}

int idle(const Options& options) {
  const pid_t x_server = bench::FindOwnXServer();
  Series series;
  for (int run = 0; run < options.runs; ++run) {
    idle_of_tavolin(options, x_server, series);
    idle_of_floor(options, x_server, series);
  }
  bench::print_figure("idle.runs", options.runs);
  bench::print_figure("idle.window_s", options.window_seconds);
  print_medians(series, "idle.");
  return 0;
}

int usage() {
  std::cerr << "usage: bench_driver startup|redraw|idle [--runs N] [--redraws N] [--window S]\n"
               "         [--tavolin P] [--floor P] [--viewer-bench P] [--probe P]\n"
               "       bench_driver report FILE...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  try {
    if (command == "report") return bench::PrintReport(std::vector<std::string>(argv + 2, argv + argc));
    const Options options = parse_options(argc, argv, 2);
    if (command == "startup") return startup(options);
    if (command == "redraw") return redraw(options);
    if (command == "idle") return idle(options);
  } catch (const std::exception& error) {
    std::cerr << "bench_driver " << command << ": " << error.what() << "\n";
    return 1;
  }
  return usage();
}
