// Focus and activation: showing activates, SetFocus moves the focus inside the program, and
// never takes it back from another program; GetFocus and GetActiveWindow answer from what the
// layer has learnt, without asking the server, and answer 0 once the loop has read that
// another client holds the focus.
#include <gtest/gtest.h>  // before the X headers, whose macros clash with its names

#include "platform/x11/display.h"
#include "tests/platform_core/test_support.h"

using namespace core_test;

namespace {

std::string id_of(HWND hwnd) { return std::to_string(reinterpret_cast<std::uintptr_t>(hwnd)); }

class Focus : public ::testing::Test {
 protected:
  void SetUp() override {
    seen().clear();
    top_ = make_top_level(0, 0, 300, 200);
    child_ = make_child(top_.get(), 10, 10, 100, 100);
  }
  OwnedWindow top_;
  OwnedWindow child_;
};

TEST_F(Focus, showing_a_top_level_window_activates_it) {
  EXPECT_EQ(GetActiveWindow(), nullptr);
  ShowWindow(top_.get(), SW_SHOW);
  const Seen* activate = last_seen(top_.get(), WM_ACTIVATE);
  ASSERT_NE(activate, nullptr) << "WM_ACTIVATE comes inside ShowWindow";
  EXPECT_EQ(LOWORD(activate->wParam), WA_ACTIVE);
  EXPECT_EQ(count_seen(top_.get(), WM_SETFOCUS), 1);
  EXPECT_EQ(GetActiveWindow(), top_.get());
  EXPECT_EQ(GetFocus(), top_.get());
  EXPECT_EQ(GetForegroundWindow(), top_.get());
}

TEST_F(Focus, set_focus_moves_focus_to_a_child_while_the_program_holds_it) {
  ShowWindow(top_.get(), SW_SHOW);
  seen().clear();
  EXPECT_EQ(SetFocus(child_.get()), top_.get());
  EXPECT_EQ(count_seen(top_.get(), WM_KILLFOCUS), 1);
  const Seen* set_focus = last_seen(child_.get(), WM_SETFOCUS);
  ASSERT_NE(set_focus, nullptr);
  EXPECT_EQ(set_focus->wParam, reinterpret_cast<WPARAM>(top_.get()));
  EXPECT_EQ(GetFocus(), child_.get());
  EXPECT_EQ(GetActiveWindow(), top_.get()) << "the child's top-level window stays active";
  EXPECT_EQ(count_seen(top_.get(), WM_ACTIVATE), 0);
  seen().clear();
  EXPECT_EQ(SetFocus(child_.get()), child_.get());
  EXPECT_TRUE(seen().empty()) << "focusing the focus window again changes nothing";
}

TEST_F(Focus, another_client_taking_the_focus_is_seen_with_its_events_and_kept) {
  ShowWindow(top_.get(), SW_SHOW);
  SetFocus(child_.get());
  pump_for(std::chrono::milliseconds(20));
  seen().clear();
  Peer other({"take-focus"});
  // Until the loop reads the events, the program answers what it knew, as a Windows thread
  // does; moving the focus asks the server first, so nothing is taken back meanwhile.
  EXPECT_EQ(GetFocus(), child_.get());
  EXPECT_EQ(SetFocus(top_.get()), nullptr);
  EXPECT_EQ(SetActiveWindow(top_.get()), top_.get());
  EXPECT_EQ(GetForegroundWindow(), other.window());
  // The loop tells the windows.
  ASSERT_TRUE(pump_until([&] { return count_seen(top_.get(), WM_ACTIVATE) == 1; }));
  EXPECT_EQ(LOWORD(last_seen(top_.get(), WM_ACTIVATE)->wParam), WA_INACTIVE);
  EXPECT_EQ(count_seen(child_.get(), WM_KILLFOCUS), 1);
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
  // SetFocus does not take it back.
  EXPECT_EQ(SetFocus(child_.get()), nullptr);
  EXPECT_EQ(SetActiveWindow(top_.get()), nullptr);
  EXPECT_EQ(GetActiveWindow(), nullptr);
  pump_for(std::chrono::milliseconds(50));
  EXPECT_EQ(GetForegroundWindow(), other.window());
}

// What a timer tick asks of focus and size every 1/64 s: answered without a request to the
// server (a round trip each on a remote display).
TEST_F(Focus, asking_for_focus_activation_and_size_sends_no_request) {
  ShowWindow(top_.get(), SW_SHOW);
  SetFocus(child_.get());
  pump_for(std::chrono::milliseconds(20));
  Display* const dpy = tavolin::x11::display();
  const unsigned long before = NextRequest(dpy);
  EXPECT_EQ(GetFocus(), child_.get());
  EXPECT_EQ(GetActiveWindow(), top_.get());
  EXPECT_EQ(SetFocus(child_.get()), child_.get()) << "the focus window already";
  RECT client{};
  ASSERT_TRUE(GetClientRect(child_.get(), &client));
  EXPECT_EQ(client.right, 100);
  EXPECT_EQ(NextRequest(dpy), before);
}

TEST_F(Focus, activation_moves_between_our_top_level_windows) {
  ShowWindow(top_.get(), SW_SHOW);
  OwnedWindow second = make_top_level(50, 50, 100, 100);
  seen().clear();
  ShowWindow(second.get(), SW_SHOW);
  std::vector<std::pair<HWND, WORD>> activations;
  for (const Seen& s : seen())
    if (s.message == WM_ACTIVATE) activations.emplace_back(s.hwnd, LOWORD(s.wParam));
  EXPECT_EQ(activations, (std::vector<std::pair<HWND, WORD>>{{top_.get(), WA_INACTIVE}, {second.get(), WA_ACTIVE}}));
  EXPECT_EQ(GetActiveWindow(), second.get());
  // A window shown without activation leaves it where it is.
  OwnedWindow third = make_top_level(60, 60, 10, 10);
  ShowWindow(third.get(), SW_SHOWNOACTIVATE);
  EXPECT_EQ(GetActiveWindow(), second.get());
  // SetFocus into another of our top-level windows activates that one.
  SetFocus(child_.get());
  EXPECT_EQ(GetActiveWindow(), top_.get());
  EXPECT_EQ(LOWORD(last_seen(second.get(), WM_ACTIVATE)->wParam), WA_INACTIVE);
}

TEST_F(Focus, hiding_the_active_window_deactivates_it) {
  ShowWindow(top_.get(), SW_SHOW);
  seen().clear();
  ShowWindow(top_.get(), SW_HIDE);
  EXPECT_EQ(GetActiveWindow(), nullptr);
  ASSERT_NE(last_seen(top_.get(), WM_ACTIVATE), nullptr);
  EXPECT_EQ(LOWORD(last_seen(top_.get(), WM_ACTIVATE)->wParam), WA_INACTIVE);
}

TEST_F(Focus, destroying_an_owned_window_hands_activation_back_to_its_owner) {
  ShowWindow(top_.get(), SW_SHOW);
  OwnedWindow dialog(CreateWindowExA(0, recording_class(), "dialog", WS_POPUP | WS_CAPTION, 20, 20, 50, 50, top_.get(),
                                     nullptr, nullptr, nullptr));
  ShowWindow(dialog.get(), SW_SHOW);
  EXPECT_EQ(GetActiveWindow(), dialog.get());
  EXPECT_EQ(GetParent(dialog.get()), top_.get()) << "the owner";
  seen().clear();
  dialog.reset();
  EXPECT_EQ(GetActiveWindow(), top_.get());
  ASSERT_NE(last_seen(top_.get(), WM_ACTIVATE), nullptr);
  EXPECT_EQ(LOWORD(last_seen(top_.get(), WM_ACTIVATE)->wParam), WA_ACTIVE);
}

TEST_F(Focus, a_newly_shown_window_takes_the_focus_from_another_client) {
  Peer other({"take-focus"});
  EXPECT_EQ(GetForegroundWindow(), other.window());
  ShowWindow(top_.get(), SW_SHOW);
  EXPECT_EQ(GetActiveWindow(), top_.get());
  (void)id_of;
}

}  // namespace
