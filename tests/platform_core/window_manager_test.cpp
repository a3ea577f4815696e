// Our windows under a window manager (the peer's minimal one, without frames): showing waits
// for the manager to map the window and activates it then; window states go to the manager as
// client messages once a window is mapped; activation requests name the window; the styles
// tell the manager what the frame allows (size hints and Motif hints).
#include <gtest/gtest.h>

#include "platform/x11/display.h"
#include "tests/platform_core/test_support.h"
#include "tests/support/x_client.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <vector>

using namespace core_test;
using tavolin::x11::atom;
using tavolin::x11::display;
using tavolin::x11::to_xid;

namespace {

// Reads the window's _NET_WM_STATE atom list back from the X server through the test display and
// looks for the named state's atom, so the answer is whatever our code or the manager last wrote
// to the property.
bool has_state(HWND hwnd, const char* state) {
  const auto atoms = test_support::property_items(display(), to_xid(hwnd), atom("_NET_WM_STATE"), XA_ATOM);
  return std::find(atoms.begin(), atoms.end(), atom(state)) != atoms.end();
}

// Fixture whose single manager peer is started once for the whole suite and shared by every test
// in it, FrameHints included; between tests only the record of seen messages is reset.
class UnderWindowManager : public ::testing::Test {
 protected:
  // The peer must be running before any test shows a window, so the suite waits for its "ready"
  // answer before the first test runs.
  static void SetUpTestSuite() {
    manager_ = new Peer({"window-manager"});
    ASSERT_EQ(manager_->answer(), "ready");
  }
  // Runs after the last test of the suite, so the manager stays up across all tests and ends here;
  // the pointer is reset so nothing uses the deleted peer.
  static void TearDownTestSuite() {
    delete manager_;
    manager_ = nullptr;
  }
  // seen() is one record shared by all windows and tests, so clearing it here keeps one test's
  // messages out of the next test's counts.
  void SetUp() override { seen().clear(); }
  static Peer* manager_;
};

Peer* UnderWindowManager::manager_ = nullptr;

TEST_F(UnderWindowManager, shown_window_is_activated_once_the_manager_maps_it) {
  OwnedWindow window = make_top_level(0, 0, 100, 100);
  ShowWindow(window.get(), SW_SHOW);
  // Under a manager the window is activated only when the manager maps it, not inside ShowWindow,
  // so the test pumps messages until that happens instead of checking at once.
  ASSERT_TRUE(pump_until([&] { return GetActiveWindow() == window.get(); }));
  ASSERT_TRUE(pump_until([&] { return count_seen(window.get(), WM_ACTIVATE) >= 1; }));
  // The low word of WM_ACTIVATE's wParam is the activation kind; WA_ACTIVE shows that the
  // activation came from a request and not from a mouse click.
  EXPECT_EQ(LOWORD(last_seen(window.get(), WM_ACTIVATE)->wParam), WA_ACTIVE);
  EXPECT_TRUE(IsWindowVisible(window.get()));
}

TEST_F(UnderWindowManager, states_of_a_mapped_window_go_to_the_manager) {
  // WS_EX_TOOLWINDOW sets the skip-taskbar state before the first map, so the manager reads it as
  // a property; every later change happens on a mapped window and goes as a client message.
  OwnedWindow window = make_top_level(0, 0, 100, 100, WS_POPUP, WS_EX_TOOLWINDOW);
  ShowWindow(window.get(), SW_SHOW);
  ASSERT_TRUE(pump_until([&] { return GetActiveWindow() == window.get(); }));
  EXPECT_TRUE(has_state(window.get(), "_NET_WM_STATE_SKIP_TASKBAR")) << "read by the manager at the map";
  // SWP_NOSIZE, SWP_NOMOVE and SWP_NOACTIVATE leave place, size and focus alone, so only the
  // topmost state is sent to the manager.
  SetWindowPos(window.get(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  EXPECT_TRUE(pump_until([&] { return has_state(window.get(), "_NET_WM_STATE_ABOVE"); }));
  SetWindowPos(window.get(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
  EXPECT_TRUE(pump_until([&] { return !has_state(window.get(), "_NET_WM_STATE_ABOVE"); }));
  // Clearing the whole extended style drops WS_EX_TOOLWINDOW, which asks the manager to remove
  // both skip states.
  SetWindowLongA(window.get(), GWL_EXSTYLE, 0);
  // The manager takes the two states off one request at a time.
  EXPECT_TRUE(pump_until([&] {
    // Waiting for both states together, rather than reading once, covers the moment when the
    // manager has handled one removal request and not yet the other.
    return !has_state(window.get(), "_NET_WM_STATE_SKIP_TASKBAR") && !has_state(window.get(), "_NET_WM_STATE_SKIP_PAGER");
  }));
}

TEST_F(UnderWindowManager, maximised_borderless_window_asks_for_fullscreen_and_covers_the_screen) {
  OwnedWindow window = make_top_level(10, 10, 100, 100);
  ShowWindow(window.get(), SW_SHOWMAXIMIZED);
  ASSERT_TRUE(pump_until([&] { return GetActiveWindow() == window.get(); }));
  EXPECT_TRUE(has_state(window.get(), "_NET_WM_STATE_FULLSCREEN"));
  // The short pump lets the manager's answer to the fullscreen request, with the screen-sized
  // place, come back before the rectangle is read.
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
  // MoveWindow only asks; the pump lets the manager's answer arrive, and this manager draws no
  // frame, so the window should end exactly at 40,30 with no offset.
  pump_for(std::chrono::milliseconds(100));
  RECT rect{};
  ASSERT_TRUE(GetWindowRect(window.get(), &rect));
  EXPECT_EQ(rect.left, 40);
  EXPECT_EQ(rect.top, 30);
  EXPECT_EQ(rect.right - rect.left, 200);
  const Seen* size = last_seen(window.get(), WM_SIZE);
  ASSERT_NE(size, nullptr);
  // WM_SIZE packs the client width in the low word and the height in the high word, so 200 by 150
  // must match MAKELPARAM(200, 150).
  EXPECT_EQ(size->lParam, MAKELPARAM(200, 150));
}

// Copies the property items into longs; the Motif hints are five items (flags, functions,
// decorations, input mode, status), and the tests check only the first three.
std::vector<long> motif_hints(HWND hwnd) {
  const auto items = test_support::property_items(display(), to_xid(hwnd), atom("_MOTIF_WM_HINTS"));
  return {items.begin(), items.end()};
}

// XSync first so that requests our code has queued reach the server before the hints are read
// back; without it the read could see the previous hints.
XSizeHints size_hints(HWND hwnd) {
  XSync(display(), False);
  XSizeHints hints{};
  long supplied = 0;
  // When the window has no normal hints the call fails, and flags is zeroed so the caller sees
  // neither a minimum nor a maximum size.
  if (XGetWMNormalHints(display(), to_xid(hwnd), &hints, &supplied) == 0) hints.flags = 0;
  return hints;
}

// Motif: flags (1 functions, 2 decorations); functions (2 resize, 4 move, 8 minimise,
// 16 maximise, 32 close); decorations (2 border, 4 resize handles, 8 title, 16 menu,
// 32 minimise, 64 maximise).
struct FrameCase {
  // Used by the instantiation below as the test name suffix, so it must hold only letters, digits
  // and underscores.
  const char* name;
  DWORD style;
  // True when the manager should get PMinSize and PMaxSize both set to the window's own size, so
  // it cannot be resized.
  bool fixed_size;
  // The expected first three Motif items, as bit sums of the values listed above.
  long flags, functions, decorations;
};

// No WS_THICKFRAME, so the size is fixed; no minimise or maximise box either.
constexpr DWORD kSettingsWindow = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;  // fixed single, no buttons
constexpr DWORD kSizable = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// Derives from UnderWindowManager so the parameterised tests share the one manager peer started
// for that suite.
class FrameHints : public UnderWindowManager, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FrameHints, styles_tell_the_manager_what_the_frame_allows) {
  const FrameCase& c = GetParam();
  OwnedWindow window = make_top_level(30, 40, 320, 200, c.style);
  ShowWindow(window.get(), SW_SHOW);
  ASSERT_TRUE(pump_until([&] { return IsWindowVisible(window.get()) && GetActiveWindow() == window.get(); }));
  const XSizeHints hints = size_hints(window.get());
  // Only both flags together count as a fixed size; one of them alone is treated as not fixed.
  EXPECT_EQ((hints.flags & (PMinSize | PMaxSize)) == (PMinSize | PMaxSize), c.fixed_size);
  // The window was made 320 by 200, so a fixed size pins minimum and maximum to exactly that.
  if (c.fixed_size) {
    EXPECT_EQ(hints.min_width, 320);
    EXPECT_EQ(hints.max_width, 320);
    EXPECT_EQ(hints.min_height, 200);
    EXPECT_EQ(hints.max_height, 200);
  }
  const std::vector<long> motif = motif_hints(window.get());
  ASSERT_EQ(motif.size(), 5u);
  EXPECT_EQ(motif[0], c.flags);
  EXPECT_EQ(motif[1], c.functions);
  EXPECT_EQ(motif[2], c.decorations);
}

// Worked case: the settings window has flags 3 (functions and decorations), functions 4 | 32 (move
// and close only, since it has no sizing border and no boxes) and decorations 2 | 8 | 16 (border,
// title, menu); the borderless case sets only the decorations flag, 2, with no decorations at all.
INSTANTIATE_TEST_SUITE_P(
    Styles, FrameHints,
    ::testing::Values(FrameCase{"settings_window_fixed_single_close_only", kSettingsWindow, true, 3, 4 | 32, 2 | 8 | 16},
                      FrameCase{"sizable_with_buttons", kSizable, false, 3, 2 | 4 | 8 | 16 | 32,
                                2 | 4 | 8 | 16 | 32 | 64},
                      FrameCase{"caption_without_system_menu", WS_OVERLAPPED | WS_CAPTION, true, 3, 4, 2 | 8},
                      FrameCase{"borderless", WS_POPUP, true, 2, 0, 0}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return info.param.name; });

// Fixed hints must follow sizes the program sets itself, or a later MoveWindow would be refused by
// the manager; size_hints syncs first, so no pump is needed after MoveWindow.
TEST_F(UnderWindowManager, fixed_size_follows_the_programs_own_resizes) {
  OwnedWindow window = make_top_level(0, 0, 100, 100, kSettingsWindow);
  ShowWindow(window.get(), SW_SHOW);
  ASSERT_TRUE(pump_until([&] { return IsWindowVisible(window.get()) && GetActiveWindow() == window.get(); }));
  MoveWindow(window.get(), 10, 10, 240, 130, TRUE);
  const XSizeHints hints = size_hints(window.get());
  EXPECT_EQ(hints.min_width, 240);
  EXPECT_EQ(hints.max_width, 240);
  EXPECT_EQ(hints.min_height, 130);
  EXPECT_EQ(hints.max_height, 130);
  // A style with a sizing border lets the size go.
  SetWindowLongA(window.get(), GWL_STYLE, static_cast<LONG>(kSizable | WS_VISIBLE));
  EXPECT_EQ(size_hints(window.get()).flags & (PMinSize | PMaxSize), 0);
  // With a sizing border and both boxes, all five functions are allowed: resize, move, minimise,
  // maximise and close.
  EXPECT_EQ(motif_hints(window.get()).at(1), 2 | 4 | 8 | 16 | 32);
}

}  // namespace
