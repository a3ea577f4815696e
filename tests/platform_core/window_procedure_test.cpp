// Window procedures and the life of a window: creation messages, procedure replacement and
// chaining, window longs, destruction, and the Windows order of the message queue.
#include "tests/platform_core/test_support.h"

#include <gtest/gtest.h>

#include <thread>

using namespace core_test;

namespace {

// The procedure the hook replaced; hook_procedure forwards every message to it, and SetUp resets
// it for each test.
WNDPROC g_previous = nullptr;
// The messages the hook saw, in arrival order.
std::vector<UINT> g_hook_saw;

// Records the message, then returns whatever the previous procedure answers, so installing the
// hook leaves every result the same.
LRESULT CALLBACK hook_procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  g_hook_saw.push_back(message);
  return CallWindowProcA(g_previous, hwnd, message, wParam, lParam);
}

// Answers WM_USER + 1 with 2 * wParam + 1, a value no default handling gives: 20 gives 41. Every
// other message goes on to be recorded.
LRESULT CALLBACK answering_procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER + 1) return static_cast<LRESULT>(wParam * 2 + 1);
  return recording_procedure(hwnd, message, wParam, lParam);
}

void* g_create_params = nullptr;
// During WM_CREATE, lParam points to the CREATESTRUCTA, whose lpCreateParams is the last argument
// of CreateWindowExA.
LRESULT CALLBACK create_params_procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) g_create_params = reinterpret_cast<const CREATESTRUCTA*>(lParam)->lpCreateParams;
  return recording_procedure(hwnd, message, wParam, lParam);
}

class WindowProcedure : public ::testing::Test {
 protected:
  // Resets the globals shared by the procedures above so that nothing carries over from the
  // previous test.
  void SetUp() override {
    seen().clear();
    g_hook_saw.clear();
    g_previous = nullptr;
  }
};

TEST_F(WindowProcedure, hook_sees_message_and_hands_on_previous_answer) {
  OwnedWindow window = make_top_level(0, 0, 50, 50);
  ASSERT_NE(window.get(), nullptr);
  // Installs a known procedure first, so the hook's previous procedure is one with a recognisable
  // answer.
  SetWindowLongPtrA(window.get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&answering_procedure));

  // SetWindowLongPtrA returns the value it replaces, which becomes the procedure the hook forwards
  // to.
  g_previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(window.get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&hook_procedure)));
  EXPECT_EQ(g_previous, &answering_procedure);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window.get(), GWLP_WNDPROC)), &hook_procedure);

  // Through the hook, 20 becomes 20 * 2 + 1 = 41, and the hook records exactly one message.
  EXPECT_EQ(SendMessageA(window.get(), WM_USER + 1, 20, 0), 41);
  ASSERT_EQ(g_hook_saw.size(), 1u);
  EXPECT_EQ(g_hook_saw[0], WM_USER + 1);

  // A posted message goes the same way through DispatchMessageA.
  PostMessageA(window.get(), WM_USER + 2, 7, 8);
  ASSERT_TRUE(pump_until([&] { return count_seen(window.get(), WM_USER + 2) == 1; }));
  EXPECT_EQ(g_hook_saw.back(), WM_USER + 2);

  // Writing the previous procedure back removes the hook.
  SetWindowLongPtrA(window.get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_previous));
  g_hook_saw.clear();
  // With the hook gone, 1 gives 1 * 2 + 1 = 3 and the hook records nothing.
  EXPECT_EQ(SendMessageA(window.get(), WM_USER + 1, 1, 0), 3);
  EXPECT_TRUE(g_hook_saw.empty());
}

TEST_F(WindowProcedure, create_sends_create_params_then_size_and_move) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = create_params_procedure;
  wc.lpszClassName = "CoreTestCreateParams";
  ASSERT_NE(RegisterClassA(&wc), 0);
  // The second registration of the same name fails.
  EXPECT_EQ(RegisterClassA(&wc), 0) << "a class is registered once";
  int marker = 0;
  // The lowercase name still finds the class; &marker is passed as the create parameter that
  // WM_CREATE should hand back.
  OwnedWindow window(CreateWindowExA(0, "coretestcreateparams", "x", WS_POPUP, 5, 6, 70, 80, nullptr, nullptr,
                                     nullptr, &marker));
  ASSERT_NE(window.get(), nullptr) << "class names compare without case";
  EXPECT_EQ(g_create_params, &marker);
  ASSERT_GE(seen().size(), 3u);
  // WM_CREATE is the first recorded message, and the WM_SIZE after it carries the 70 by 80 size
  // given at creation.
  EXPECT_EQ(seen()[0].message, WM_CREATE);
  const Seen* size = last_seen(window.get(), WM_SIZE);
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(size->lParam)), 70);
  EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(size->lParam)), 80);
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(WindowProcedure, window_longs_and_32_bit_forms) {
  OwnedWindow window = make_top_level(0, 0, 10, 10, WS_POPUP, WS_EX_TOOLWINDOW);
  // SetWindowLongPtrA returns the old value, 0 for a user data slot never set.
  EXPECT_EQ(SetWindowLongPtrA(window.get(), GWLP_USERDATA, 1234), 0);
  EXPECT_EQ(GetWindowLongPtrA(window.get(), GWLP_USERDATA), 1234);
  EXPECT_EQ(GetWindowLongA(window.get(), GWL_EXSTYLE), static_cast<LONG>(WS_EX_TOOLWINDOW));
  // SetWindowLongA also returns the old value, here the extended style given at creation.
  EXPECT_EQ(SetWindowLongA(window.get(), GWL_EXSTYLE, WS_EX_TOOLWINDOW | WS_EX_TOPMOST),
            static_cast<LONG>(WS_EX_TOOLWINDOW));
  // A 32-bit write reads back the same through the pointer-sized form.
  EXPECT_EQ(GetWindowLongPtrA(window.get(), GWL_EXSTYLE), static_cast<LONG>(WS_EX_TOOLWINDOW | WS_EX_TOPMOST));
  // The window was never shown, so WS_VISIBLE is clear.
  EXPECT_EQ(GetWindowLongA(window.get(), GWL_STYLE) & static_cast<LONG>(WS_VISIBLE), 0);
  // A procedure address does not fit the 32-bit form: refused, the procedure stays.
  EXPECT_EQ(SetWindowLongA(window.get(), GWL_WNDPROC, 0x1234), 0);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window.get(), GWLP_WNDPROC)), &recording_procedure);
  // Foreign or missing windows have no longs.
  EXPECT_EQ(SetWindowLongPtrA(reinterpret_cast<HWND>(0x7fffff0), GWLP_USERDATA, 1), 0);
}

TEST_F(WindowProcedure, destroy_tells_parent_then_children_and_forgets_them) {
  OwnedWindow top = make_top_level(0, 0, 100, 100);
  OwnedWindow child = make_child(top.get(), 0, 0, 50, 50);
  OwnedWindow grandchild = make_child(child.get(), 0, 0, 20, 20);
  // A pending timer on the child and a posted message for the grandchild, to check that
  // destruction drops both.
  SetTimer(child.get(), 1, 10, nullptr);
  PostMessageA(grandchild.get(), WM_USER + 3, 0, 0);
  seen().clear();
  // Released so that the OwnedWindow wrappers do not destroy the handles again when they go out of
  // scope.
  const HWND top_handle = top.release();
  const HWND child_handle = child.release();
  const HWND grandchild_handle = grandchild.release();
  ASSERT_TRUE(DestroyWindow(top_handle));
  std::vector<HWND> destroyed;
  for (const Seen& s : seen())
    if (s.message == WM_DESTROY) destroyed.push_back(s.hwnd);
  // WM_DESTROY reaches the parent first, then the child, then the grandchild.
  EXPECT_EQ(destroyed, (std::vector<HWND>{top_handle, child_handle, grandchild_handle}));
  for (const HWND gone : {top_handle, child_handle, grandchild_handle}) {
    EXPECT_FALSE(IsWindow(gone));
    // Messages sent to a destroyed window reach no procedure and return 0.
    EXPECT_EQ(SendMessageA(gone, WM_USER, 0, 0), 0);
  }
  // Neither the timer nor the posted message of a destroyed window comes.
  seen().clear();
  pump_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(seen().empty());
  // A second destroy of the same handle fails.
  EXPECT_FALSE(DestroyWindow(top_handle));
}

TEST_F(WindowProcedure, default_close_destroys_the_window) {
  OwnedWindow window = make_top_level(0, 0, 10, 10);
  const HWND handle = window.get();
  PostMessageA(handle, WM_CLOSE, 0, 0);
  // The posted WM_CLOSE reaches the default handling, which destroys the window; the test pumps
  // until the handle is no longer a window.
  ASSERT_TRUE(pump_until([&] { return !IsWindow(handle); }));
  EXPECT_EQ(count_seen(handle, WM_CLOSE), 1);
  EXPECT_EQ(count_seen(handle, WM_DESTROY), 1);
}

TEST_F(WindowProcedure, queue_order_posted_then_quit_then_paint_then_timer) {
  OwnedWindow window = make_top_level(0, 0, 10, 10);
  // Drains the messages of creation, so that only the four queued below remain.
  pump_for(std::chrono::milliseconds(20));
  SetTimer(window.get(), 5, 1, nullptr);
  std::this_thread::sleep_for(std::chrono::milliseconds(40));  // the timer has fired and waits
  InvalidateRect(window.get(), nullptr, TRUE);
  PostMessageA(window.get(), WM_USER + 9, 0, 0);
  PostQuitMessage(3);
  std::vector<UINT> order;
  MSG msg;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    order.push_back(msg.message);
    if (msg.message == WM_QUIT) {
      EXPECT_EQ(msg.wParam, 3u);
    }
  }
  // Posted messages come first, then WM_QUIT although it was queued after them, then WM_PAINT, and
  // WM_TIMER last.
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 9, WM_QUIT, WM_PAINT, WM_TIMER}));
  KillTimer(window.get(), 5);
  // A second KillTimer of the same timer fails.
  EXPECT_FALSE(KillTimer(window.get(), 5));
}

TEST_F(WindowProcedure, get_message_returns_false_on_quit) {
  PostQuitMessage(7);
  MSG msg;
  // GetMessageA returns FALSE for WM_QUIT but still fills msg, with the exit code in wParam.
  EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(WindowProcedure, message_filters_by_window_and_range) {
  OwnedWindow a = make_top_level(0, 0, 10, 10);
  OwnedWindow b = make_top_level(0, 0, 10, 10);
  OwnedWindow a_child = make_child(a.get(), 0, 0, 5, 5);
  // Drains creation messages so that only the three posted below are queued.
  pump_for(std::chrono::milliseconds(20));
  PostMessageA(b.get(), WM_USER + 1, 0, 0);
  PostMessageA(a_child.get(), WM_USER + 2, 0, 0);
  PostMessageA(a.get(), WM_USER + 3, 0, 0);
  MSG msg;
  // Filtering on a takes the message for its child, posted before a's own, and skips b's.
  ASSERT_TRUE(PeekMessageA(&msg, a.get(), 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 2) << "a window's filter takes its children's messages";
  // PM_NOREMOVE with a range looks at WM_USER + 3 and leaves it queued.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 3, WM_USER + 3, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_USER + 3);
  // Unfiltered, the oldest message remains first: b's, then a's.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 1);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 3);
}

TEST_F(WindowProcedure, timer_procedure_is_called_by_dispatch) {
  // Static so that the captureless lambda, which must convert to a timer procedure, can reach
  // them.
  static int calls = 0;
  static UINT_PTR fired_id = 0;
  calls = 0;
  const UINT_PTR id = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR timer_id, DWORD) {
    ++calls;
    fired_id = timer_id;
  });
  ASSERT_NE(id, 0u);
  // Two calls show that the timer repeats instead of firing once.
  ASSERT_TRUE(pump_until([] { return calls >= 2; }));
  EXPECT_EQ(fired_id, id);
  EXPECT_TRUE(KillTimer(nullptr, id));
  // A WM_TIMER made up by somebody else does not call an arbitrary address.
  MSG forged{nullptr, WM_TIMER, 99, 0x1234, 0, {}};
  EXPECT_EQ(DispatchMessageA(&forged), 0);
}

TEST_F(WindowProcedure, text_round_trips_and_set_text_goes_through_the_procedure) {
  OwnedWindow window = make_top_level(0, 0, 10, 10, WS_POPUP, 0, "first");
  char text[64];
  // The return value is the text length without the terminator.
  EXPECT_EQ(GetWindowTextA(window.get(), text, sizeof text), 5);
  EXPECT_STREQ(text, "first");
  ASSERT_TRUE(SetWindowTextA(window.get(), "Tavolin Ekran Koruyucusu ğş"));
  // SetWindowTextA sends WM_SETTEXT through the window procedure, which records it.
  EXPECT_EQ(count_seen(window.get(), WM_SETTEXT), 1);
  // A buffer of 8 holds 7 characters plus the terminator, and 7 is returned.
  EXPECT_EQ(GetWindowTextA(window.get(), text, 8), 7) << "cut to the buffer";
  EXPECT_STREQ(text, "Tavolin");
  // FindWindowA with no class finds the window by its full new title.
  EXPECT_EQ(FindWindowA(nullptr, "Tavolin Ekran Koruyucusu ğş"), window.get());
}

}  // namespace
