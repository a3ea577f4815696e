// Where our windows are and how a window manager would see them: synchronous WM_SIZE / WM_MOVE,
// empty sizes, maximising over the screen, topmost, hidden from the task bar, borderless, the
// icon, coordinates, and painting.
#include <gtest/gtest.h>

#include "platform/x11/display.h"
#include "tests/platform_core/test_support.h"
#include "tests/support/x_client.h"

#include <X11/Xatom.h>

#include <algorithm>

using namespace core_test;
using tavolin::x11::atom;
using tavolin::x11::display;
using tavolin::x11::to_xid;

namespace {

// Reads one property of the window's X window with the given type; AnyPropertyType is used below
// for the Motif hints.
std::vector<unsigned long> read_property(HWND hwnd, const char* name, Atom type) {
  return test_support::property_items(display(), to_xid(hwnd), atom(name), type);
}

// Checks for one atom in the window's _NET_WM_STATE list as the server holds it now.
bool has_state(HWND hwnd, const char* state) {
  const auto states = read_property(hwnd, "_NET_WM_STATE", XA_ATOM);
  return std::find(states.begin(), states.end(), atom(state)) != states.end();
}

// Cast to WORD first so each value is cut to 16 bits the way WM_SIZE and WM_MOVE pack them, and
// the lParam comparison is exact.
LPARAM size_of(int width, int height) { return MAKELPARAM(static_cast<WORD>(width), static_cast<WORD>(height)); }

class WindowPlace : public ::testing::Test {
 protected:
  void SetUp() override { seen().clear(); }
};

TEST_F(WindowPlace, move_window_reports_size_and_place_at_once) {
  OwnedWindow window = make_top_level(10, 20, 100, 80);
  // Clears the WM_SIZE and WM_MOVE of creation, so only what MoveWindow sends is counted.
  seen().clear();
  ASSERT_TRUE(MoveWindow(window.get(), 30, 40, 120, 90, TRUE));
  // Checked with no pumping, so the message must have been sent inside the MoveWindow call itself.
  const Seen* size = last_seen(window.get(), WM_SIZE);
  ASSERT_NE(size, nullptr) << "WM_SIZE comes inside MoveWindow";
  EXPECT_EQ(size->wParam, SIZE_RESTORED);
  EXPECT_EQ(size->lParam, size_of(120, 90));
  const Seen* move = last_seen(window.get(), WM_MOVE);
  ASSERT_NE(move, nullptr);
  // WM_MOVE carries the client origin; with no frame of our own it equals the window position,
  // 30,40.
  EXPECT_EQ(move->lParam, size_of(30, 40));
  RECT client{};
  ASSERT_TRUE(GetClientRect(window.get(), &client));
  EXPECT_EQ(client.right, 120);
  EXPECT_EQ(client.bottom, 90);

  // The same place again tells nothing; the server's later report changes nothing either.
  seen().clear();
  // Same place and size as before: no message is sent, and the server's report of that place,
  // which arrives during the pump, matches what is stored and sends none either.
  MoveWindow(window.get(), 30, 40, 120, 90, TRUE);
  pump_for(std::chrono::milliseconds(50));
  EXPECT_EQ(count_seen(window.get(), WM_SIZE), 0);
  EXPECT_EQ(count_seen(window.get(), WM_MOVE), 0);
}

TEST_F(WindowPlace, quick_resizes_end_at_the_last_size) {
  OwnedWindow window = make_top_level(0, 0, 100, 100);
  ShowWindow(window.get(), SW_SHOWNOACTIVATE);
  // Ten resizes in a row each produce a server report, most of which arrive after later sizes were
  // already asked for.
  for (int width = 101; width <= 110; ++width) MoveWindow(window.get(), 0, 0, width, 50, TRUE);
  // Cleared after the resizes, so any WM_SIZE in the pump could only come from those late server
  // reports.
  seen().clear();
  pump_for(std::chrono::milliseconds(100));
  EXPECT_EQ(count_seen(window.get(), WM_SIZE), 0) << "stale reports of the server are no news";
  RECT client{};
  GetClientRect(window.get(), &client);
  EXPECT_EQ(client.right, 110);
}

TEST_F(WindowPlace, empty_size_is_kept) {
  OwnedWindow window = make_top_level(0, 0, 100, 100);
  // Height 0 first, then width 0 too, so the window passes through an empty height before being
  // empty in both.
  SetWindowPos(window.get(), nullptr, 0, 0, 100, 0, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(window.get(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  pump_for(std::chrono::milliseconds(50));
  // Filled with ones so a call that left the rectangle untouched would fail the zero checks.
  RECT client{1, 1, 1, 1};
  ASSERT_TRUE(GetClientRect(window.get(), &client));
  EXPECT_EQ(client.right, 0);
  EXPECT_EQ(client.bottom, 0);
  // The last WM_SIZE must report 0 by 0, so an empty size is passed on rather than raised to a
  // minimum.
  EXPECT_EQ(last_seen(window.get(), WM_SIZE)->lParam, size_of(0, 0));
}

TEST_F(WindowPlace, borderless_maximised_window_covers_the_screen) {
  OwnedWindow window = make_top_level(100, 100, 200, 150, WS_POPUP | WS_MAXIMIZE);
  const int screen_width = GetSystemMetrics(SM_CXSCREEN);
  const int screen_height = GetSystemMetrics(SM_CYSCREEN);
  // The test expects the display of this setup to have exactly this size; the checks below use the
  // values read.
  EXPECT_EQ(screen_width, 1024);
  EXPECT_EQ(screen_height, 768);
  ShowWindow(window.get(), SW_SHOWMAXIMIZED);
  // Read right after ShowWindow with no pump, so the maximised WM_SIZE is sent inside the call.
  const Seen* size = last_seen(window.get(), WM_SIZE);
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(size->wParam, SIZE_MAXIMIZED);
  EXPECT_EQ(size->lParam, size_of(static_cast<WORD>(screen_width), static_cast<WORD>(screen_height)));
  // The pump lets the server's reports arrive; the rectangle must still cover the whole screen
  // afterwards.
  pump_for(std::chrono::milliseconds(50));
  RECT rect{};
  ASSERT_TRUE(GetWindowRect(window.get(), &rect));
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right, screen_width);
  EXPECT_EQ(rect.bottom, screen_height);
  // A borderless maximised window asks for fullscreen, and WS_MAXIMIZE stays in its style.
  EXPECT_TRUE(has_state(window.get(), "_NET_WM_STATE_FULLSCREEN"));
  EXPECT_NE(GetWindowLongA(window.get(), GWL_STYLE) & static_cast<LONG>(WS_MAXIMIZE), 0);

  // Restored, it goes back to where it was asked to be.
  ShowWindow(window.get(), SW_RESTORE);
  // Restoring needs no pump: it brings back the place and size asked at creation, 100 and 200
  // wide, and removes the fullscreen state.
  ASSERT_TRUE(GetWindowRect(window.get(), &rect));
  EXPECT_EQ(rect.left, 100);
  EXPECT_EQ(rect.right - rect.left, 200);
  EXPECT_FALSE(has_state(window.get(), "_NET_WM_STATE_FULLSCREEN"));
}

TEST_F(WindowPlace, topmost_keeps_place_and_shows_without_resizing) {
  OwnedWindow window = make_top_level(5, 6, 70, 80);
  seen().clear();
  // SWP_SHOWWINDOW with no size or move shows the window and sets topmost while the place stays as
  // it was, so no WM_SIZE or WM_MOVE is sent.
  ASSERT_TRUE(SetWindowPos(window.get(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW));
  EXPECT_TRUE(IsWindowVisible(window.get()));
  EXPECT_EQ(count_seen(window.get(), WM_SIZE), 0);
  EXPECT_EQ(count_seen(window.get(), WM_MOVE), 0);
  EXPECT_TRUE(has_state(window.get(), "_NET_WM_STATE_ABOVE"));
  EXPECT_NE(GetWindowLongA(window.get(), GWL_EXSTYLE) & static_cast<LONG>(WS_EX_TOPMOST), 0);
  RECT rect{};
  GetWindowRect(window.get(), &rect);
  EXPECT_EQ(rect.left, 5);
  EXPECT_EQ(rect.bottom - rect.top, 80);
  // Read without pumping, so leaving topmost removes the above state within the SetWindowPos call.
  SetWindowPos(window.get(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
  EXPECT_FALSE(has_state(window.get(), "_NET_WM_STATE_ABOVE"));
  SetWindowPos(window.get(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_HIDEWINDOW);
  EXPECT_FALSE(IsWindowVisible(window.get()));
}

TEST_F(WindowPlace, tool_window_skips_taskbar_and_pager_also_when_set_later) {
  OwnedWindow tool = make_top_level(0, 0, 10, 10, WS_POPUP, WS_EX_TOOLWINDOW);
  // WS_EX_TOOLWINDOW at creation sets both skip states.
  EXPECT_TRUE(has_state(tool.get(), "_NET_WM_STATE_SKIP_TASKBAR"));
  EXPECT_TRUE(has_state(tool.get(), "_NET_WM_STATE_SKIP_PAGER"));
  OwnedWindow plain = make_top_level(0, 0, 10, 10);
  EXPECT_FALSE(has_state(plain.get(), "_NET_WM_STATE_SKIP_TASKBAR"));
  // Adding the style later through SetWindowLongA sets the skip state at once, with no pump.
  SetWindowLongA(plain.get(), GWL_EXSTYLE, GetWindowLongA(plain.get(), GWL_EXSTYLE) | WS_EX_TOOLWINDOW);
  EXPECT_TRUE(has_state(plain.get(), "_NET_WM_STATE_SKIP_TASKBAR"));
}

TEST_F(WindowPlace, borderless_windows_ask_for_no_decorations_captioned_ones_for_a_title) {
  OwnedWindow borderless = make_top_level(0, 0, 10, 10, WS_POPUP);
  const auto hints = read_property(borderless.get(), "_MOTIF_WM_HINTS", AnyPropertyType);
  ASSERT_EQ(hints.size(), 5u);
  // Flags 2 is decorations only, and decorations 0 asks the manager for no frame at all.
  EXPECT_EQ(hints[0], 2u);
  EXPECT_EQ(hints[2], 0u);
  OwnedWindow captioned = make_top_level(0, 0, 10, 10, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU);
  const auto frame = read_property(captioned.get(), "_MOTIF_WM_HINTS", AnyPropertyType);
  ASSERT_EQ(frame.size(), 5u);
  EXPECT_EQ(frame[0], 3u) << "functions and decorations";
  // Bit 8 of the decorations is the title.
  EXPECT_EQ(frame[2] & 8u, 8u) << "a title";
}

TEST_F(WindowPlace, every_window_takes_part_in_the_delete_protocol) {
  OwnedWindow top = make_top_level(0, 0, 10, 10);
  OwnedWindow child = make_child(top.get(), 0, 0, 5, 5);
  // Children are checked as well as the top-level window, since every window of ours carries
  // WM_DELETE_WINDOW in WM_PROTOCOLS.
  for (const HWND hwnd : {top.get(), child.get()}) {
    const auto protocols = read_property(hwnd, "WM_PROTOCOLS", XA_ATOM);
    EXPECT_NE(std::find(protocols.begin(), protocols.end(), atom("WM_DELETE_WINDOW")), protocols.end());
  }
}

TEST_F(WindowPlace, icon_becomes_net_wm_icon) {
  // 2 x 2, BGRA: red opaque, green half transparent, blue, white; no mask needed with alpha.
  const BYTE colour[] = {0, 0, 255, 255, 0, 255, 0, 128, 255, 0, 0, 255, 255, 255, 255, 255};
  const BYTE mask[] = {0, 0, 0, 0};
  // One plane at 32 bits; the all-zero mask is ignored because the colour data carries alpha.
  const HICON icon = CreateIcon(nullptr, 2, 2, 1, 32, mask, colour);
  ASSERT_NE(icon, nullptr);
  OwnedWindow window = make_top_level(0, 0, 10, 10);
  EXPECT_EQ(SendMessageA(window.get(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon)), 0);
  const auto data = read_property(window.get(), "_NET_WM_ICON", XA_CARDINAL);
  // _NET_WM_ICON holds width, height, then one ARGB cardinal per pixel, so a 2 by 2 icon gives 2 +
  // 4 = 6 items.
  ASSERT_EQ(data.size(), 6u);
  EXPECT_EQ(data[0], 2u);
  EXPECT_EQ(data[1], 2u);
  EXPECT_EQ(data[2], 0xFFFF0000u);
  EXPECT_EQ(data[3], 0x8000FF00u);
  EXPECT_EQ(data[4], 0xFF0000FFu);
  EXPECT_EQ(data[5], 0xFFFFFFFFu);
  // WM_SETICON returns the icon it replaces: 0 the first time, the icon when it is cleared here.
  EXPECT_EQ(SendMessageA(window.get(), WM_SETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(icon));
  EXPECT_TRUE(DestroyIcon(icon));
  // The second DestroyIcon fails, so the first one really freed the handle.
  EXPECT_FALSE(DestroyIcon(icon));
}

TEST_F(WindowPlace, icon_without_alpha_takes_transparency_from_the_mask) {
  // 3 x 1 at 24 bits (rows padded to 16 bits): the middle pixel masked out.
  const BYTE colour[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 0};
  const BYTE mask[] = {0x40, 0x00};
  const HICON icon = CreateIcon(nullptr, 3, 1, 1, 24, mask, colour);
  ASSERT_NE(icon, nullptr);
  OwnedWindow window = make_top_level(0, 0, 10, 10);
  SendMessageA(window.get(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  const auto data = read_property(window.get(), "_NET_WM_ICON", XA_CARDINAL);
  // Three pixels give 2 + 3 = 5 items; the masked pixel is the one whose alpha is 0.
  ASSERT_EQ(data.size(), 5u);
  EXPECT_EQ(data[2], 0xFF1E140Au);
  EXPECT_EQ(data[3], 0x003C3228u);
  EXPECT_EQ(data[4], 0xFF5A5046u);
  DestroyIcon(icon);
  // An 8-bit colour depth is refused outright, so the call returns no icon.
  EXPECT_EQ(CreateIcon(nullptr, 3, 1, 1, 8, mask, colour), nullptr) << "only 24 and 32 bits";
}

// Worked: the child sits at 10,20 in a top-level window at 100,50, so 5,6 goes to 100 + 10 + 5 =
// 115 and 50 + 20 + 6 = 76 on screen, and back to 15,26 in the top-level window's client area.
TEST_F(WindowPlace, client_and_screen_coordinates) {
  OwnedWindow top = make_top_level(100, 50, 300, 200);
  OwnedWindow child = make_child(top.get(), 10, 20, 50, 50);
  POINT point{5, 6};
  ASSERT_TRUE(ClientToScreen(child.get(), &point));
  EXPECT_EQ(point.x, 115);
  EXPECT_EQ(point.y, 76);
  ASSERT_TRUE(ScreenToClient(top.get(), &point));
  EXPECT_EQ(point.x, 15);
  EXPECT_EQ(point.y, 26);
  RECT rect{1, 2, 3, 4};
  // For WS_POPUP the rectangle keeps its right edge of 3, since no frame is added on our side.
  EXPECT_TRUE(AdjustWindowRectEx(&rect, WS_POPUP, FALSE, 0));
  EXPECT_EQ(rect.right, 3) << "the frame is the window manager's";
}

TEST_F(WindowPlace, expose_paints_once_and_invalidations_coalesce) {
  OwnedWindow window = make_top_level(0, 0, 50, 50);
  ShowWindow(window.get(), SW_SHOWNOACTIVATE);
  // Waits for the first paint from the expose, then pumps on so that later exposes are handled
  // before the count starts.
  ASSERT_TRUE(pump_until([&] { return count_seen(window.get(), WM_PAINT) >= 1; }));
  pump_for(std::chrono::milliseconds(50));
  seen().clear();
  // Three invalidations before any pump merge into one WM_PAINT; the erase flag on the last one
  // adds no second paint.
  InvalidateRect(window.get(), nullptr, FALSE);
  InvalidateRect(window.get(), nullptr, FALSE);
  InvalidateRect(window.get(), nullptr, TRUE);
  pump_for(std::chrono::milliseconds(50));
  EXPECT_EQ(count_seen(window.get(), WM_PAINT), 1);
  seen().clear();
  InvalidateRect(window.get(), nullptr, FALSE);
  // UpdateWindow sends WM_PAINT at once and validates the region, so the pump that follows finds
  // nothing left to paint.
  EXPECT_TRUE(UpdateWindow(window.get()));
  EXPECT_EQ(count_seen(window.get(), WM_PAINT), 1) << "UpdateWindow paints at once";
  pump_for(std::chrono::milliseconds(30));
  EXPECT_EQ(count_seen(window.get(), WM_PAINT), 1);
  // With nothing invalid, UpdateWindow sends no further WM_PAINT.
  UpdateWindow(window.get());
  EXPECT_EQ(count_seen(window.get(), WM_PAINT), 1) << "nothing to paint";
}

TEST_F(WindowPlace, system_colours) {
  // Window white and text black; button face is a grey (equal red and green) lighter than 150 and
  // below white.
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(0, 0, 0));
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  EXPECT_EQ(GetRValue(face), GetGValue(face));
  EXPECT_GT(GetRValue(face), 150);
  EXPECT_LT(GetRValue(face), 255);
}

}  // namespace
