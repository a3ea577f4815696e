// Helpers of the process-level viewer tests (see viewer_process.h).
#include "viewer_process.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>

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
    : drive_c_(MakePrivateFolder()),
      process_(std::make_unique<test_support::ChildProcess>(
          test_support::ChildOptions{.arguments = {path, argument}, .environment = {{"TAVOLIN_DRIVE_C", drive_c_}}})) {}

Program::~Program() {
  process_.reset();
  std::filesystem::remove_all(drive_c_);
}

std::optional<int> Program::WaitForExit(std::chrono::milliseconds limit) {
  const std::optional<int> status = process_->wait_for_exit(limit);
  if (!status) return std::nullopt;
  return test_support::exit_code(*status);
}

bool Program::Running() { return process_->running(); }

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
  const int screen = DefaultScreen(display_);
  return test_support::read_pixels(display_, DefaultRootWindow(display_), 0, 0, DisplayWidth(display_, screen),
                                   DisplayHeight(display_, screen));
}

void SavePng(const std::string& path) {
  // Only for a person to look at: a screenshot that cannot be saved fails no test.
  if (std::system(("import -window root '" + path + "' 2>/dev/null").c_str()) != 0)
    std::fprintf(stderr, "could not save the screenshot %s\n", path.c_str());
}

bool Xdotool(const std::string& arguments) { return std::system(("xdotool " + arguments).c_str()) == 0; }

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

double MeanDifference(const Screenshot& a, const Screenshot& b, int left, int top, int width, int height) {
  double sum = 0;
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) {
      for (int c = 0; c < 3; ++c) sum += std::abs(int{a.at(x, y)[c]} - int{b.at(x, y)[c]});
    }
  }
  return sum / (3.0 * width * height);
}

}  // namespace viewer_process
