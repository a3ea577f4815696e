// Our windows under a window manager (the peer's minimal one, without frames): showing waits
// for the manager to map the window and activates it then; window states go to the manager as
// client messages once a window is mapped; activation requests name the window.
#include <gtest/gtest.h>

#include "platform/x11/display.h"
#include "tests/platform_core/test_support.h"

#include <X11/Xatom.h>

#include <algorithm>

using namespace core_test;
using tavolin::x11::atom;
using tavolin::x11::display;
using tavolin::x11::to_xid;

namespace {

bool has_state(HWND hwnd, const char* state) {
  XSync(display(), False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(display(), to_xid(hwnd), atom("_NET_WM_STATE"), 0, 64, False, XA_ATOM, &type, &format, &count,
                         &remaining, &data) == Success &&
      data != nullptr) {
    const auto* const atoms = reinterpret_cast<const unsigned long*>(data);
    found = std::find(atoms, atoms + count, atom(state)) != atoms + count;
  }
  if (data != nullptr) XFree(data);
  return found;
}

class UnderWindowManager : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    manager_ = new Peer({"window-manager"});
    ASSERT_EQ(manager_->answer(), "ready");
  }
  static void TearDownTestSuite() {
    delete manager_;
    manager_ = nullptr;
  }
  void SetUp() override { seen().clear(); }
  static Peer* manager_;
};

Peer* UnderWindowManager::manager_ = nullptr;

TEST_F(UnderWindowManager, shown_window_is_activated_once_the_manager_maps_it) {
  OwnedWindow window = make_top_level(0, 0, 100, 100);
  ShowWindow(window.get(), SW_SHOW);
  ASSERT_TRUE(pump_until([&] { return GetActiveWindow() == window.get(); }));
  ASSERT_TRUE(pump_until([&] { return count_seen(window.get(), WM_ACTIVATE) >= 1; }));
  EXPECT_EQ(LOWORD(last_seen(window.get(), WM_ACTIVATE)->wParam), WA_ACTIVE);
  EXPECT_TRUE(IsWindowVisible(window.get()));
}

TEST_F(UnderWindowManager, states_of_a_mapped_window_go_to_the_manager) {
  OwnedWindow window = make_top_level(0, 0, 100, 100, WS_POPUP, WS_EX_TOOLWINDOW);
  ShowWindow(window.get(), SW_SHOW);
  ASSERT_TRUE(pump_until([&] { return GetActiveWindow() == window.get(); }));
  EXPECT_TRUE(has_state(window.get(), "_NET_WM_STATE_SKIP_TASKBAR")) << "read by the manager at the map";
  SetWindowPos(window.get(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  EXPECT_TRUE(pump_until([&] { return has_state(window.get(), "_NET_WM_STATE_ABOVE"); }));
  SetWindowPos(window.get(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
  EXPECT_TRUE(pump_until([&] { return !has_state(window.get(), "_NET_WM_STATE_ABOVE"); }));
  SetWindowLongA(window.get(), GWL_EXSTYLE, 0);
  EXPECT_TRUE(pump_until([&] { return !has_state(window.get(), "_NET_WM_STATE_SKIP_TASKBAR"); }));
  EXPECT_FALSE(has_state(window.get(), "_NET_WM_STATE_SKIP_PAGER"));
}

TEST_F(UnderWindowManager, maximised_borderless_window_asks_for_fullscreen_and_covers_the_screen) {
  OwnedWindow window = make_top_level(10, 10, 100, 100);
  ShowWindow(window.get(), SW_SHOWMAXIMIZED);
  ASSERT_TRUE(pump_until([&] { return GetActiveWindow() == window.get(); }));
  EXPECT_TRUE(has_state(window.get(), "_NET_WM_STATE_FULLSCREEN"));
  pump_for(std::chrono::milliseconds(50));
  RECT rect{};
  ASSERT_TRUE(GetWindowRect(window.get(), &rect));
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(rect.bottom, GetSystemMetrics(SM_CYSCREEN));
}

TEST_F(UnderWindowManager, moved_window_lands_where_asked) {
  OwnedWindow window = make_top_level(0, 0, 100, 100);
  ShowWindow(window.get(), SW_SHOW);
  ASSERT_TRUE(pump_until([&] { return IsWindowVisible(window.get()) && GetActiveWindow() == window.get(); }));
  MoveWindow(window.get(), 40, 30, 200, 150, TRUE);
  pump_for(std::chrono::milliseconds(100));
  RECT rect{};
  ASSERT_TRUE(GetWindowRect(window.get(), &rect));
  EXPECT_EQ(rect.left, 40);
  EXPECT_EQ(rect.top, 30);
  EXPECT_EQ(rect.right - rect.left, 200);
  const Seen* size = last_seen(window.get(), WM_SIZE);
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(size->lParam, MAKELPARAM(200, 150));
}

}  // namespace
