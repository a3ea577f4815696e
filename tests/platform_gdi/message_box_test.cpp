// MessageBoxA: a modal dialog found by its caption while it shows, ended by Enter, Esc, Space,
// a click on OK or a close request; other windows' timers keep firing meanwhile, the owner is
// disabled, and it works as the very first window of a process.
// gtest first: Xlib's macros (None, Bool) would clash with its names
#include <gtest/gtest.h>

#include "test_windows.h"
#include "tests/support/x_client.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace {

using gdi_test::read_pixel;

// Waits on a connection of its own for a top-level window with the caption, then acts on it
// the way a user or another program would.
class Closer {
 public:
  Closer(std::string caption, std::function<void(Display*, Window)> action)
      : thread_([this, caption = std::move(caption), action = std::move(action)] { run(caption, action); }) {}
  ~Closer() { thread_.join(); }
  Closer(const Closer&) = delete;
  Closer& operator=(const Closer&) = delete;
  bool found() const { return found_; }

 private:
  static Window find(Display* dpy, const std::string& caption) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window match = 0;
    if (XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count) == 0) return 0;
    for (unsigned i = 0; i < count && match == 0; ++i) {
      char* name = nullptr;
      XWindowAttributes attributes{};
      if (XFetchName(dpy, children[i], &name) != 0 && name != nullptr) {
        if (caption == name && XGetWindowAttributes(dpy, children[i], &attributes) != 0 &&
            attributes.map_state == IsViewable) {
          match = children[i];
        }
        XFree(name);
      }
    }
    if (children != nullptr) XFree(children);
    return match;
  }

  void run(const std::string& caption, const std::function<void(Display*, Window)>& action) {
    Display* dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) return;
    for (int attempt = 0; attempt < 500 && !found_; ++attempt) {
      if (const Window box = find(dpy, caption)) {
        found_ = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // let it take the focus
        action(dpy, box);
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    XCloseDisplay(dpy);
  }

  std::atomic<bool> found_{false};
  std::thread thread_;
};

void run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

void press(const char* key) { run(std::string("xdotool key ") + key); }

void click_ok(Display* dpy, Window box) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(dpy, box, &attributes);
  // the OK button is centred, 12 pixels above the bottom edge and 23 high (96 dots per inch)
  run("xdotool mousemove --window " + std::to_string(box) + " " + std::to_string(attributes.width / 2) + " " +
      std::to_string(attributes.height - 12 - 11) + " click 1");
}

// Declared first: gtest runs it before any other window of the process exists.
TEST(MessageBoxFirstWindow, EnterEndsTheBox) {
  const Closer closer("Tavolin", [](Display*, Window) { press("Return"); });
  EXPECT_EQ(MessageBoxA(nullptr, "Hata Oluştu - 0212 555 0000\nTelefona bildire bildirebilirsiniz?", "Tavolin", MB_OK),
            IDOK);
  EXPECT_TRUE(closer.found());
  EXPECT_EQ(FindWindowA(nullptr, "Tavolin"), nullptr);  // gone after it ends
}

struct Ending {
  const char* name;
  std::function<void(Display*, Window)> action;
};

class MessageBoxEnding : public testing::TestWithParam<Ending> {};

TEST_P(MessageBoxEnding, ReturnsOk) {
  const std::string caption = std::string("Ending ") + GetParam().name;
  const Closer closer(caption, GetParam().action);
  EXPECT_EQ(MessageBoxA(nullptr, "Fatal Error: Could not retrieve pixel format!", caption.c_str(), MB_OK | MB_ICONHAND),
            IDOK);
  EXPECT_TRUE(closer.found());
  EXPECT_EQ(FindWindowA(nullptr, caption.c_str()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, MessageBoxEnding,
    testing::Values(Ending{"escape", [](Display*, Window) { press("Escape"); }},
                    Ending{"space", [](Display*, Window) { press("space"); }},
                    Ending{"click", click_ok},
                    Ending{"close", [](Display* dpy, Window box) { test_support::send_close_request(dpy, box); }}),
    [](const testing::TestParamInfo<Ending>& info) { return info.param.name; });

// A window of the test whose timer watches the box from inside the process while it shows.
class Watcher {
 public:
  using Step = std::function<void(Watcher&, HWND box)>;

  explicit Watcher(Step step) : step_(std::move(step)) {
    WNDCLASSA window_class{};
    window_class.lpfnWndProc = procedure;
    window_class.lpszClassName = "MessageBoxWatcher";
    RegisterClassA(&window_class);
    hwnd_ = CreateWindowExA(0, "MessageBoxWatcher", "watcher", WS_OVERLAPPED | WS_CAPTION, 100, 100, 300, 200,
                            nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetTimer(hwnd_, 1, 20, nullptr);
  }
  ~Watcher() { DestroyWindow(hwnd_); }
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;

  HWND hwnd() const { return hwnd_; }
  void finish() {
    finished_ = true;
    KillTimer(hwnd_, 1);
  }

  std::string caption;
  int ticks = 0;
  int ticks_with_box = 0;

 private:
  static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Watcher*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (message != WM_TIMER || self == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
    if (self->finished_) return 0;
    ++self->ticks;
    const HWND box = FindWindowA(nullptr, self->caption.c_str());
    if (box != nullptr && IsWindowVisible(box)) {
      ++self->ticks_with_box;
      self->step_(*self, box);
    } else if (self->ticks > 500) {
      self->finish();  // no box after ten seconds: let the test fail, not hang
    }
    return 0;
  }

  Step step_;
  HWND hwnd_ = nullptr;
  bool finished_ = false;
};

TEST(MessageBox, OtherTimersKeepFiringAndEnterFromTheFoundBoxEndsIt) {
  Watcher watcher([](Watcher& self, HWND box) {
    if (self.ticks_with_box == 5 && GetActiveWindow() == box) {
      self.finish();
      press("Return");
    }
  });
  watcher.caption = "Watched box";
  EXPECT_EQ(MessageBoxA(nullptr, "Text", watcher.caption.c_str(), MB_OK | MB_ICONINFORMATION), IDOK);
  EXPECT_GE(watcher.ticks_with_box, 5);
  EXPECT_EQ(FindWindowA(nullptr, "Watched box"), nullptr);
}

TEST(MessageBox, OwnerIsDisabledWhileItShowsAndTheBoxIsCentredOnIt) {
  bool owner_disabled = false;
  RECT box_rect{};
  Watcher watcher([&](Watcher& self, HWND box) {
    owner_disabled = (static_cast<DWORD>(GetWindowLongA(self.hwnd(), GWL_STYLE)) & WS_DISABLED) != 0;
    GetWindowRect(box, &box_rect);
    self.finish();
    PostMessageA(box, WM_CLOSE, 0, 0);
  });
  watcher.caption = "Owned box";
  ShowWindow(watcher.hwnd(), SW_SHOW);
  EXPECT_EQ(MessageBoxA(watcher.hwnd(), "Owned", watcher.caption.c_str(), MB_OK), IDOK);
  EXPECT_TRUE(owner_disabled);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(watcher.hwnd(), GWL_STYLE)) & WS_DISABLED, 0u);
  RECT owner_rect{};
  GetWindowRect(watcher.hwnd(), &owner_rect);
  EXPECT_NEAR((box_rect.left + box_rect.right) / 2, (owner_rect.left + owner_rect.right) / 2, 2);
  EXPECT_NEAR((box_rect.top + box_rect.bottom) / 2, (owner_rect.top + owner_rect.bottom) / 2, 2);
}

// Where a box goes: centred over its owner when the owner shows and has room for the whole
// box, else centred on the screen; moved as far as needed to lie wholly on the screen.
struct Placement {
  const char* name;
  RECT owner;  // where the owner window is
  bool owner_shows;
  bool over_owner;  // else over the screen
};

void PrintTo(const Placement& c, std::ostream* out) { *out << c.name; }

class MessageBoxPlacement : public testing::TestWithParam<Placement> {};

TEST_P(MessageBoxPlacement, CentredOverOwnerOrScreenAndWhollyOnIt) {
  const Placement& c = GetParam();
  const int screen_width = GetSystemMetrics(SM_CXSCREEN);
  const int screen_height = GetSystemMetrics(SM_CYSCREEN);
  RECT box_rect{};
  Watcher watcher([&](Watcher& self, HWND box) {
    GetWindowRect(box, &box_rect);
    self.finish();
    PostMessageA(box, WM_CLOSE, 0, 0);
  });
  watcher.caption = std::string("Placed ") + c.name;
  MoveWindow(watcher.hwnd(), c.owner.left, c.owner.top, c.owner.right - c.owner.left, c.owner.bottom - c.owner.top,
             FALSE);
  if (c.owner_shows) ShowWindow(watcher.hwnd(), SW_SHOW);
  EXPECT_EQ(MessageBoxA(watcher.hwnd(), "Placed", watcher.caption.c_str(), MB_OK), IDOK);
  ASSERT_GT(box_rect.right, box_rect.left) << "the box was not seen";

  RECT area{0, 0, screen_width, screen_height};
  if (c.over_owner) GetWindowRect(watcher.hwnd(), &area);
  const int width = box_rect.right - box_rect.left;
  const int height = box_rect.bottom - box_rect.top;
  const int centred_left = std::clamp<int>((area.left + area.right - width) / 2, 0, screen_width - width);
  const int centred_top = std::clamp<int>((area.top + area.bottom - height) / 2, 0, screen_height - height);
  EXPECT_NEAR(box_rect.left, centred_left, 1);
  EXPECT_NEAR(box_rect.top, centred_top, 1);
  EXPECT_GE(box_rect.left, 0);
  EXPECT_LE(box_rect.right, screen_width);
}

INSTANTIATE_TEST_SUITE_P(
    Owners, MessageBoxPlacement,
    testing::Values(Placement{"shown_owner", RECT{100, 100, 400, 300}, true, true},
                    Placement{"hidden_owner", RECT{100, 100, 400, 300}, false, false},
                    Placement{"owner_smaller_than_the_box", RECT{100, 100, 140, 130}, true, false},
                    Placement{"owner_over_the_left_edge", RECT{-250, 100, 50, 300}, true, true}),
    [](const testing::TestParamInfo<Placement>& info) { return info.param.name; });

TEST(MessageBox, ErrorIconIsARedCircleWithAWhiteCross) {
  COLORREF ring = 0;
  COLORREF centre = 0;
  Watcher watcher([&](Watcher& self, HWND box) {
    if (self.ticks_with_box < 3) return;  // painted by now
    // the icon is 32x32 at (12, 12)
    ring = read_pixel(box, 12 + 3, 12 + 16);
    centre = read_pixel(box, 12 + 16, 12 + 16);
    self.finish();
    PostMessageA(box, WM_CLOSE, 0, 0);
  });
  watcher.caption = "Icon box";
  EXPECT_EQ(MessageBoxA(nullptr, "Run-time error '5':\n\nInvalid procedure call or argument", watcher.caption.c_str(),
                        MB_OK | MB_ICONERROR),
            IDOK);
  EXPECT_EQ(ring, RGB(200, 30, 30));
  EXPECT_EQ(centre, RGB(255, 255, 255));
}

TEST(MessageBox, QuitEndsTheBoxAndReachesTheCallersLoop) {
  Watcher watcher([](Watcher& self, HWND) {
    self.finish();
    PostQuitMessage(3);
  });
  watcher.caption = "Quit box";
  EXPECT_EQ(MessageBoxA(nullptr, "Quit", watcher.caption.c_str(), MB_OK), IDOK);
  MSG msg{};
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) == TRUE && msg.message != WM_QUIT) {
  }
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
}

}  // namespace
