// Helpers of the process-level viewer tests (see viewer_process.h).
#include "viewer_process.h"

#include "assets/assets.h"
#include "toolkit/picture.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace viewer_process {

namespace {

using namespace std::chrono_literals;

// Makes a fresh folder under the temporary directory: mkdtemp fills in the six X characters in
// place, so the string holds the real name afterwards. The destructor removes this folder, because
// own_drive_c_ marks it as the program's own.
std::string MakePrivateFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "viewer-process-c.XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

}  // namespace

// Members are set in declaration order, and started_ is read before the fork, so Started() comes
// slightly before the child runs. Everything the child needs is built here, before fork, so the
// child only calls dup2, setrlimit, setgroups, setgid, setuid, execve and _exit.
Program::Program(const std::string& path, const std::string& argument, const StartOptions& options)
    : drive_c_(options.drive_c.empty() ? MakePrivateFolder() : options.drive_c),
      own_drive_c_(options.drive_c.empty()),
      started_(std::chrono::steady_clock::now()) {
  std::vector<std::string> environment;
  // Matches on the name with its '=' (for example "PATH="), so "PATH=" never drops "PATHX=…". Any
  // TAVOLIN_DRIVE_C the test has is always dropped, because the program's own value is added last.
  const auto replaced = [&](std::string_view entry) {
    const auto name = entry.substr(0, entry.find('=') + 1);
    if (name == "TAVOLIN_DRIVE_C=") return true;
    return std::any_of(options.environment.begin(), options.environment.end(),
                       [&](const std::string& added) { return added.starts_with(name); });
  };
  for (char** e = environ; *e != nullptr; ++e) {
    if (!replaced(*e)) environment.emplace_back(*e);
  }
  // The options' entries come after the copied ones, and the drive C: entry comes at the very end,
  // so each name appears once.
  environment.insert(environment.end(), options.environment.begin(), options.environment.end());
  environment.push_back("TAVOLIN_DRIVE_C=" + drive_c_);
  // The pointers point into the strings of environment, which is not changed again, so they stay
  // valid in the child up to execve.
  std::vector<char*> envp;
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  // These are copies, because execve takes non-const char* and the parameters are const.
  std::string program = path, arg = argument;
  char* argv[] = {program.data(), arg.data(), nullptr};
  // O_CLOEXEC closes the file itself in the exec'd program, while the dup2 copy on descriptor 2
  // does not carry the flag and survives the exec.
  const int error_file = options.stderr_path.empty()
                             ? -1
                             : open(options.stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (!options.stderr_path.empty() && error_file < 0) throw std::runtime_error("cannot make " + options.stderr_path);
  pid_ = fork();
  if (pid_ == 0) {
    // Only async-signal-safe calls from here to the exec.
    if (error_file >= 0) dup2(error_file, STDERR_FILENO);
    // The soft and hard limits are the same, so the program cannot raise its own limit; exit code
    // 126 marks a failed setup and 127 a failed exec.
    if (options.file_size_limit) {
      const auto bytes = static_cast<rlim_t>(*options.file_size_limit);
      const rlimit limit{bytes, bytes};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    if (options.user) {
      // The groups are dropped and the group id is set before setuid, since after setuid gives up
      // root the other two calls would be refused.
      if (setgroups(0, nullptr) != 0 || setgid(*options.user) != 0 || setuid(*options.user) != 0) _exit(126);
    }
    execve(program.c_str(), argv, envp.data());
    _exit(127);
  }
  // The parent closes its copy of the file whether the fork worked or not, before it reports a
  // failed fork.
  if (error_file >= 0) close(error_file);
  if (pid_ < 0) throw std::runtime_error("cannot start " + path);
}

// The process is reaped for up to 5 s after SIGKILL, so no zombie is left behind; a folder passed
// in through the options is left in place.
Program::~Program() {
  if (Running()) {
    kill(pid_, SIGKILL);
    WaitForExit(5s);
  }
  if (own_drive_c_) std::filesystem::remove_all(drive_c_);
}

// Polls waitpid every 10 ms without blocking; a zero limit makes exactly one check. status_ is
// cached, so once the child is reaped, later calls return at once without another waitpid. For
// example, SIGKILL (9) gives 137.
std::optional<int> Program::WaitForExit(std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!status_) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (std::chrono::steady_clock::now() >= end) break;
    std::this_thread::sleep_for(10ms);
  }
  return status_;
}

// The process counts as running while no exit status can be collected right now.
bool Program::Running() { return !WaitForExit(0ms).has_value(); }

XConnection::XConnection(const char* name) : display_(XOpenDisplay(name)) {
  if (display_ == nullptr) throw std::runtime_error("no X display");
}

XConnection::~XConnection() { XCloseDisplay(display_); }

// XSync makes the tree include every request sent so far. Only direct children of the root are
// compared, by exact WM_NAME, and windows without a name are skipped.
std::vector<Window> XConnection::TopLevelWindows(const std::string& name) {
  std::vector<Window> found;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  XSync(display_, False);
  if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) == 0) return found;
  for (unsigned i = 0; i < count; ++i) {
    char* window_name = nullptr;
    if (XFetchName(display_, children[i], &window_name) != 0 && window_name != nullptr) {
      if (name == window_name) found.push_back(children[i]);
      XFree(window_name);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

// do-while makes even a zero limit look once. IsViewable also needs every ancestor to be mapped,
// so the window really is on screen.
std::optional<Window> XConnection::WaitForWindow(const std::string& name, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  do {
    for (const Window window : TopLevelWindows(name)) {
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display_, window, &attributes) != 0 && attributes.map_state == IsViewable) {
        return window;
      }
    }
    std::this_thread::sleep_for(20ms);
  } while (std::chrono::steady_clock::now() < end);
  return std::nullopt;
}

// The window's origin is translated into root coordinates. Width and height leave out the border,
// which is returned separately; if reading the attributes fails, the value-initialised zeros are
// returned.
XConnection::Geometry XConnection::GeometryOf(Window window) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(display_, window, &attributes);
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
  return {x, y, attributes.width, attributes.height, attributes.border_width};
}

std::vector<std::string> XConnection::AtomList(Window window, const char* property) {
  std::vector<std::string> names;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Length 64 is counted in 32-bit units, so at most 64 atoms are read. Xlib hands 32-bit items
  // back as longs, which is why they are read as Atom.
  if (XGetWindowProperty(display_, window, XInternAtom(display_, property, False), 0, 64, False, XA_ATOM, &type,
                         &format, &count, &after, &data) == Success &&
      data != nullptr) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) {
      char* name = XGetAtomName(display_, atoms[i]);
      names.emplace_back(name);
      XFree(name);
    }
    XFree(data);
  }
  return names;
}

std::vector<long> XConnection::LongList(Window window, const char* property) {
  std::vector<long> values;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Any type is accepted, and the items are read as long, the way Xlib stores 32-bit property
  // items.
  if (XGetWindowProperty(display_, window, XInternAtom(display_, property, False), 0, 64, False, AnyPropertyType,
                         &type, &format, &count, &after, &data) == Success &&
      data != nullptr) {
    const auto* longs = reinterpret_cast<const long*>(data);
    values.assign(longs, longs + count);
    XFree(data);
  }
  return values;
}

std::vector<Window> XConnection::StackingOrder() {
  std::vector<Window> mapped;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  XSync(display_, False);
  // XQueryTree lists the children bottom to top, and the filter keeps that order.
  if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) == 0) return mapped;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, children[i], &attributes) != 0 && attributes.map_state == IsViewable) {
      mapped.push_back(children[i]);
    }
  }
  if (children != nullptr) XFree(children);
  return mapped;
}

Screenshot XConnection::Shoot() {
  const int screen = DefaultScreen(display_);
  return test_support::read_pixels(display_, DefaultRootWindow(display_), 0, 0, DisplayWidth(display_, screen),
                                   DisplayHeight(display_, screen));
}

// The path is put in single quotes for the shell; the command's exit status is only reported,
// never thrown.
void SavePng(const std::string& path) {
  // Only for a person to look at: a screenshot that cannot be saved fails no test.
  if (std::system(("import -window root '" + path + "' 2>/dev/null").c_str()) != 0)
    std::fprintf(stderr, "could not save the screenshot %s\n", path.c_str());
}

// The arguments go through the shell as written; true only for exit status 0.
bool Xdotool(const std::string& arguments) { return std::system(("xdotool " + arguments).c_str()) == 0; }

// rgb is packed rows of rgb_width pixels, 3 bytes each. The result is in 0–255. For example, a 2×1
// region with one channel off by 30 gives 30 / 6 = 5.
double MeanDifference(const Screenshot& shot, int left, int top, int width, int height,
                      const std::vector<std::uint8_t>& rgb, int rgb_width) {
  double sum = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* a = shot.at(left + x, top + y);
      const std::uint8_t* b = &rgb[(static_cast<std::size_t>(y) * rgb_width + x) * 3];
      for (int c = 0; c < 3; ++c) sum += std::abs(int{a[c]} - int{b[c]});
    }
  }
  return sum / (3.0 * width * height);
}

// Both screenshots are read at the same absolute coordinates.
double MeanDifference(const Screenshot& a, const Screenshot& b, int left, int top, int width, int height) {
  double sum = 0;
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) {
      for (int c = 0; c < 3; ++c) sum += std::abs(int{a.at(x, y)[c]} - int{b.at(x, y)[c]});
    }
  }
  return sum / (3.0 * width * height);
}

// The loop checks the deadline before it sleeps, so each pass still compares after its sleep. It
// returns the later shot of the first pair whose mean difference is under 0.1.
std::optional<Screenshot> WaitUntilStill(XConnection& x, Clock::duration limit) {
  const auto deadline = Clock::now() + limit;
  Screenshot last = x.Shoot();
  while (Clock::now() < deadline) {
    std::this_thread::sleep_for(250ms);
    Screenshot next = x.Shoot();
    if (MeanDifference(last, next, 0, 0, last.width, last.height) < 0.1) return next;
    last = std::move(next);
  }
  return std::nullopt;
}

// The toolkit picture is BGR, with rows of picture.width pixels, and the order is swapped to RGB.
// Only the first width×height pixels are taken.
std::vector<std::uint8_t> Corner(std::span<const std::uint8_t> jpeg, int width, int height) {
  const toolkit::Picture picture = toolkit::LoadPicture(jpeg);
  std::vector<std::uint8_t> rgb;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* bgr = &picture.bgr[(static_cast<std::size_t>(y) * picture.width + x) * 3];
      rgb.insert(rgb.end(), {bgr[2], bgr[1], bgr[0]});
    }
  }
  return rgb;
}

double BannerDifference(const Screenshot& shot, int left, int top, std::span<const std::uint8_t> banner) {
  // Starts one pixel in at each side to skip the 1-pixel border, and compares 608×78 pixels.
  return MeanDifference(shot, left + 1, top + 1, 608, 78, Corner(banner, 608, 78), 608);
}

// Each of the three stages has its own 30 s, so waiting can take about 90 s. at is the moment the
// screen was found still, not when the banner appeared.
std::optional<Ready> WaitUntilReady(XConnection& x, int banner_left, int banner_top, double banner_tolerance) {
  const auto window = x.WaitForWindow(kCaption, 30s);
  if (!window.has_value()) return std::nullopt;
  const auto banner = WaitForShot(x, 30s, [&](const Screenshot& shot) {
    return BannerDifference(shot, banner_left, banner_top, tavolin::assets::banner_medium()) < banner_tolerance;
  });
  if (!banner.has_value()) return std::nullopt;
  auto still = WaitUntilStill(x, 30s);
  if (!still.has_value()) return std::nullopt;
  return Ready{*window, Clock::now(), std::move(*still)};
}

}  // namespace viewer_process
