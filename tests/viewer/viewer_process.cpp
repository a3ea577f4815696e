// Helpers of the process-level viewer tests (see viewer_process.h).
#include "viewer_process.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace viewer_process {

namespace {

using namespace std::chrono_literals;

std::string MakePrivateFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "viewer-process-c.XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

}  // namespace

Program::Program(const std::string& path, const std::string& argument)
    : drive_c_(MakePrivateFolder()), started_(std::chrono::steady_clock::now()) {
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::string_view(*e).starts_with("TAVOLIN_DRIVE_C=")) continue;
    environment.emplace_back(*e);
  }
  environment.push_back("TAVOLIN_DRIVE_C=" + drive_c_);
  std::vector<char*> envp;
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = path, arg = argument;
  char* argv[] = {program.data(), arg.data(), nullptr};
  if (posix_spawn(&pid_, path.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
    throw std::runtime_error("cannot start " + path);
  }
}

Program::~Program() {
  if (Running()) {
    kill(pid_, SIGKILL);
    WaitForExit(5s);
  }
  std::filesystem::remove_all(drive_c_);
}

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

bool Program::Running() { return !WaitForExit(0ms).has_value(); }

XConnection::XConnection() : display_(XOpenDisplay(nullptr)) {
  if (display_ == nullptr) throw std::runtime_error("no X display");
}

XConnection::~XConnection() { XCloseDisplay(display_); }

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
  if (XGetWindowProperty(display_, window, XInternAtom(display_, property, False), 0, 64, False, AnyPropertyType,
                         &type, &format, &count, &after, &data) == Success &&
      data != nullptr) {
    const auto* longs = reinterpret_cast<const long*>(data);
    values.assign(longs, longs + count);
    XFree(data);
  }
  return values;
}

Window XConnection::Focus() {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  return focus;
}

std::vector<Window> XConnection::StackingOrder() {
  std::vector<Window> mapped;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  XSync(display_, False);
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
  XSync(display_, False);
  const int screen = DefaultScreen(display_);
  Screenshot shot;
  shot.width = DisplayWidth(display_, screen);
  shot.height = DisplayHeight(display_, screen);
  XImage* image = XGetImage(display_, DefaultRootWindow(display_), 0, 0, static_cast<unsigned>(shot.width),
                            static_cast<unsigned>(shot.height), AllPlanes, ZPixmap);
  if (image == nullptr) return shot;
  shot.rgb.resize(static_cast<std::size_t>(shot.width) * shot.height * 3);
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      std::uint8_t* out = &shot.rgb[(static_cast<std::size_t>(y) * shot.width + x) * 3];
      // channels of any width (5-6-5 on a 16-bit display) scaled to 8 bits
      const auto channel = [pixel](unsigned long mask) {
        const int shift = __builtin_ctzl(mask);
        return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / (mask >> shift));
      };
      out[0] = channel(image->red_mask);
      out[1] = channel(image->green_mask);
      out[2] = channel(image->blue_mask);
    }
  }
  XDestroyImage(image);
  return shot;
}

void SavePng(const std::string& path) { std::system(("import -window root '" + path + "' 2>/dev/null").c_str()); }

bool Xdotool(const std::string& arguments) { return std::system(("xdotool " + arguments).c_str()) == 0; }

double MeanDifference(const Screenshot& shot, int left, int top, int width, int height,
                      const std::vector<std::uint8_t>& rgb, int rgb_width) {
  double sum = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* a = shot.At(left + x, top + y);
      const std::uint8_t* b = &rgb[(static_cast<std::size_t>(y) * rgb_width + x) * 3];
      for (int c = 0; c < 3; ++c) sum += std::abs(int{a[c]} - int{b[c]});
    }
  }
  return sum / (3.0 * width * height);
}

double MeanDifference(const Screenshot& a, const Screenshot& b, int left, int top, int width, int height) {
  double sum = 0;
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) {
      for (int c = 0; c < 3; ++c) sum += std::abs(int{a.At(x, y)[c]} - int{b.At(x, y)[c]});
    }
  }
  return sum / (3.0 * width * height);
}

}  // namespace viewer_process
