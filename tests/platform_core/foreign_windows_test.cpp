// Our windows and other programs' windows: WM_CLOSE sent by another client, finding another
// program's hidden window by its caption, captions as X holds them, lending a child window to
// another program's window and taking it back, and window ids that name nothing.
#include <gtest/gtest.h>

#include "platform/x11/display.h"
#include "tests/platform_core/test_support.h"

#include <X11/Xatom.h>

using namespace core_test;
using tavolin::x11::atom;
using tavolin::x11::display;
using tavolin::x11::to_xid;

namespace {

// type stays None when the property is missing or the read fails; bytes is filled only for 8-bit
// data.
struct TextProperty {
  Atom type = None;
  std::string bytes;
};

// XSync first, so requests the layer has queued, such as a new caption, reach the server before
// the property is read back.
TextProperty read_text(HWND hwnd, Atom property) {
  XSync(display(), False);
  TextProperty text;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  // The length is in 32-bit units, so up to 16384 bytes come back; data of any format other than 8
  // is dropped but still freed below.
  if (XGetWindowProperty(display(), to_xid(hwnd), property, 0, 4096, False, AnyPropertyType, &text.type, &format,
                         &count, &remaining, &data) == Success &&
      data != nullptr && format == 8)
    text.bytes.assign(reinterpret_cast<const char*>(data), count);
  if (data != nullptr) XFree(data);
  return text;
}

// Builds the string from the returned length, so the comparison sees exactly the bytes
// GetWindowTextA reported.
std::string caption_of(HWND hwnd) {
  char text[128];
  const int length = GetWindowTextA(hwnd, text, sizeof text);
  return std::string(text, static_cast<std::size_t>(length));
}

// The handle in decimal, the form in which a Peer takes a window id on its command line.
std::string id_of(HWND hwnd) { return std::to_string(reinterpret_cast<std::uintptr_t>(hwnd)); }

class ForeignWindows : public ::testing::Test {
 protected:
  void SetUp() override { seen().clear(); }
};

// The close request is read by the event loop, so the test pumps until the child's WM_CLOSE
// arrives; the top-level window gets none.
TEST_F(ForeignWindows, close_request_from_another_client_reaches_a_child_as_wm_close) {
  OwnedWindow top = make_top_level(0, 0, 200, 200);
  OwnedWindow child = make_child(top.get(), 10, 10, 50, 50);
  Peer closer({"close", id_of(child.get())});
  ASSERT_EQ(closer.answer(), "done");
  ASSERT_TRUE(pump_until([&] { return count_seen(child.get(), WM_CLOSE) == 1; }));
  EXPECT_EQ(count_seen(top.get(), WM_CLOSE), 0);
  // DefWindowProcA answered it by destroying the child only.
  EXPECT_FALSE(IsWindow(child.release()));
  EXPECT_TRUE(IsWindow(top.get()));
}

TEST_F(ForeignWindows, close_request_to_a_top_level_window) {
  OwnedWindow top = make_top_level(0, 0, 20, 20);
  Peer closer({"close", id_of(top.get())});
  ASSERT_TRUE(pump_until([&] { return count_seen(top.get(), WM_CLOSE) == 1; }));
}

// The match is exact: a prefix or an extra trailing space finds nothing, and the window is gone
// once the peer has finished.
TEST_F(ForeignWindows, find_window_finds_hidden_window_of_another_process_by_exact_caption) {
  Peer other({"hidden-window", "Tavolin Ekran Koruyucusu"});
  ASSERT_NE(other.window(), nullptr);
  EXPECT_EQ(FindWindowA(nullptr, "Tavolin Ekran Koruyucusu"), other.window());
  EXPECT_EQ(FindWindowA(nullptr, "Tavolin Ekran"), nullptr) << "a prefix is no match";
  EXPECT_EQ(FindWindowA(nullptr, "Tavolin Ekran Koruyucusu "), nullptr);
  EXPECT_EQ(FindWindowA(nullptr, "No Such Caption"), nullptr);
  char text[64];
  EXPECT_EQ(GetWindowTextA(other.window(), text, sizeof text), 24);
  EXPECT_STREQ(text, "Tavolin Ekran Koruyucusu");
  other.finish();
  EXPECT_EQ(FindWindowA(nullptr, "Tavolin Ekran Koruyucusu"), nullptr);
  EXPECT_FALSE(IsWindow(other.window()));
}

// One caption, the property type WM_NAME should get, and the bytes WM_NAME should hold.
struct CaptionCase {
  const char* name;
  const char* caption;  // UTF-8
  bool latin1;          // WM_NAME as STRING in Latin-1, else as UTF8_STRING
  const char* wm_name;  // the bytes of WM_NAME
};

// In the latin1 row each two-byte UTF-8 sequence becomes one byte in WM_NAME; the not_utf8 row is
// not valid UTF-8, so it cannot be read as Latin-1 text and goes to UTF8_STRING unchanged.
constexpr CaptionCase kCaptions[] = {
    {"ascii", "Tavolin Ekran Koruyucusu", true, "Tavolin Ekran Koruyucusu"},
    {"latin1", "\xC3\x9Cmit \xC3\x87" "ay \xC3\xBF", true, "\xDCmit \xC7" "ay \xFF"},  // "Ümit Çay ÿ"
    {"beyond_latin1", "\xC3\x87\xC4\xB1k\xC4\xB1\xC5\x9F", false, "\xC3\x87\xC4\xB1k\xC4\xB1\xC5\x9F"},  // "Çıkış"
    {"not_utf8", "\xC7" "ay", false, "\xC7" "ay"},
};

// One writer for every caption: WM_NAME in Latin-1 (STRING) where the text fits it, else in
// UTF8_STRING, and _NET_WM_NAME in UTF-8, for our windows and another program's alike; and
// FindWindowA and GetWindowTextA find the caption again.
TEST_F(ForeignWindows, captions_go_to_x_in_latin1_where_it_holds_them_else_in_utf8) {
  Peer other({"hidden-window", "Before"});
  OwnedWindow ours = make_top_level(0, 0, 20, 20, WS_POPUP, 0, "Before");
  for (const CaptionCase& c : kCaptions) {
    for (const HWND hwnd : {other.window(), ours.get()}) {
      SCOPED_TRACE(std::string(c.name) + (hwnd == ours.get() ? ", our window" : ", another program's window"));
      ASSERT_TRUE(SetWindowTextA(hwnd, c.caption));
      const TextProperty wm_name = read_text(hwnd, XA_WM_NAME);
      EXPECT_EQ(wm_name.type, c.latin1 ? XA_STRING : atom("UTF8_STRING"));
      EXPECT_EQ(wm_name.bytes, c.wm_name);
      const TextProperty net_wm_name = read_text(hwnd, atom("_NET_WM_NAME"));
      EXPECT_EQ(net_wm_name.type, atom("UTF8_STRING"));
      EXPECT_EQ(net_wm_name.bytes, c.caption);
      EXPECT_EQ(caption_of(hwnd), c.caption);
      EXPECT_EQ(FindWindowA(nullptr, c.caption), hwnd);
      // Resetting before the next window takes the same caption keeps FindWindowA from seeing two
      // windows with it.
      SetWindowTextA(hwnd, "Elsewhere");
    }
  }
}

// The peer sets only a Latin-1 WM_NAME, so matching and GetWindowTextA must convert it to UTF-8
// first.
TEST_F(ForeignWindows, a_latin1_wm_name_alone_is_found_by_its_utf8_caption) {
  Peer older({"string-window", "\xC7" "ay \xFC" "st\xFC"});  // "Çay üstü" in Latin-1
  ASSERT_NE(older.window(), nullptr);
  EXPECT_EQ(FindWindowA(nullptr, "\xC3\x87" "ay \xC3\xBC" "st\xC3\xBC"), older.window());
  EXPECT_EQ(caption_of(older.window()), "\xC3\x87" "ay \xC3\xBC" "st\xC3\xBC");
}

// The framed peer's window is found through the window manager's frame, while a child window
// carrying a caption is never matched.
TEST_F(ForeignWindows, find_window_looks_into_window_manager_frames_but_not_at_children) {
  Peer framed({"framed-window", "Framed Caption"});
  EXPECT_EQ(FindWindowA(nullptr, "Framed Caption"), framed.window());
  Peer child({"child-window", "Child Caption"});
  EXPECT_EQ(FindWindowA(nullptr, "Child Caption"), nullptr);
}

TEST_F(ForeignWindows, find_window_finds_our_own_hidden_top_level_but_not_children) {
  OwnedWindow hidden = make_top_level(0, 0, 20, 20, WS_POPUP, 0, "Our Hidden Form");
  OwnedWindow child(CreateWindowExA(0, recording_class(), "Our Child", WS_CHILD, 0, 0, 5, 5, hidden.get(), nullptr,
                                    nullptr, nullptr));
  EXPECT_EQ(FindWindowA(nullptr, "Our Hidden Form"), hidden.get());
  EXPECT_EQ(FindWindowA(nullptr, "Our Child"), nullptr);
  // The class name must match as well when it is given; the recording class is named
  // CoreTestRecorder.
  EXPECT_EQ(FindWindowA("CoreTestRecorder", "Our Hidden Form"), hidden.get());
  EXPECT_EQ(FindWindowA("OtherClass", "Our Hidden Form"), nullptr);
}

TEST_F(ForeignWindows, child_lent_to_another_programs_window_and_taken_back) {
  // The host peer's window has a 152 x 112 client area, which the box is resized to fill before it
  // is lent.
  Peer host({"host-window", "152", "112"});
  const HWND host_window = host.window();
  ASSERT_TRUE(IsWindow(host_window));
  RECT host_client{-1, -1, -1, -1};
  ASSERT_TRUE(GetClientRect(host_window, &host_client));
  EXPECT_EQ(host_client.left, 0);
  EXPECT_EQ(host_client.right, 152);
  EXPECT_EQ(host_client.bottom, 112);

  OwnedWindow form = make_top_level(0, 0, 300, 300);
  OwnedWindow box = make_child(form.get(), 8, 0, 100, 100);
  MoveWindow(box.get(), 0, 0, host_client.right, host_client.bottom, TRUE);
  // SetParent returns the old parent, and the lent box then lies at the host's client origin.
  EXPECT_EQ(SetParent(box.get(), host_window), form.get());
  EXPECT_EQ(GetParent(box.get()), host_window);
  POINT origin{0, 0};
  ASSERT_TRUE(ClientToScreen(box.get(), &origin));
  POINT host_origin{0, 0};
  ASSERT_TRUE(ClientToScreen(host_window, &host_origin));
  EXPECT_EQ(origin.x, host_origin.x);
  EXPECT_EQ(origin.y, host_origin.y);
  // Visible although the form was never shown, because visibility now follows the mapped host.
  EXPECT_TRUE(IsWindowVisible(box.get())) << "shown inside the mapped host";

  // Messages still reach the lent window's procedure.
  seen().clear();
  // A close request sent after the box has been lent still reaches the box's own procedure.
  Peer closer({"close", id_of(box.get())});
  ASSERT_TRUE(pump_until([&] { return count_seen(box.get(), WM_CLOSE) == 1; }));
  EXPECT_FALSE(IsWindow(box.release())) << "DefWindowProcA closed it";
  EXPECT_TRUE(IsWindow(host_window)) << "the host stays";
}

TEST_F(ForeignWindows, child_goes_back_into_our_form) {
  Peer host({"host-window", "80", "60"});
  OwnedWindow form = make_top_level(0, 0, 300, 300);
  OwnedWindow box = make_child(form.get(), 0, 0, 80, 60);
  ASSERT_EQ(SetParent(box.get(), host.window()), form.get());
  // Giving the box back returns the host as the old parent, and the box is hidden again inside the
  // unshown form.
  EXPECT_EQ(SetParent(box.get(), form.get()), host.window());
  EXPECT_EQ(GetParent(box.get()), form.get());
  EXPECT_FALSE(IsWindowVisible(box.get())) << "back inside the hidden form";
  // The host going away no longer takes the box with it.
  host.finish();
  pump_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(IsWindow(box.get()));
  EXPECT_EQ(count_seen(box.get(), WM_DESTROY), 0);
}

TEST_F(ForeignWindows, host_destroyed_with_our_child_inside_destroys_the_child) {
  // Held by unique_ptr so reset() ends the host while the box is still inside it.
  auto host = std::make_unique<Peer>(std::vector<std::string>{"host-window", "80", "60"});
  OwnedWindow form = make_top_level(0, 0, 300, 300);
  OwnedWindow box = make_child(form.get(), 0, 0, 80, 60);
  const HWND box_handle = box.get();
  ASSERT_NE(SetParent(box_handle, host->window()), nullptr);
  host.reset();
  // The box gets WM_DESTROY when the host goes away; release() below avoids destroying it twice.
  ASSERT_TRUE(pump_until([&] { return count_seen(box_handle, WM_DESTROY) == 1; }));
  EXPECT_FALSE(IsWindow(box_handle));
  box.release();
}

TEST_F(ForeignWindows, set_parent_refuses_bad_targets) {
  OwnedWindow form = make_top_level(0, 0, 100, 100);
  OwnedWindow box = make_child(form.get(), 0, 0, 10, 10);
  OwnedWindow inner = make_child(box.get(), 0, 0, 5, 5);
  // An id that names no window and the box's own child are both refused, and the parent stays the
  // form.
  EXPECT_EQ(SetParent(box.get(), reinterpret_cast<HWND>(0x7fffff0)), nullptr);
  EXPECT_EQ(SetParent(box.get(), inner.get()), nullptr) << "a window cannot go into its own child";
  EXPECT_EQ(GetParent(box.get()), form.get());
}

TEST_F(ForeignWindows, ids_that_name_nothing_are_no_windows_and_do_no_harm) {
  // Ids that name nothing, the last one above 32 bits; every query must fail, leave its output
  // untouched and keep the connection alive.
  const std::uintptr_t garbage[] = {0x7fffff0, 0x1fffffff, 0x3fffffff, 0xffffffffu, 0x100000000ull + 0x400000};
  for (const std::uintptr_t value : garbage) {
    const HWND hwnd = reinterpret_cast<HWND>(value);
    SCOPED_TRACE(value);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(IsWindowVisible(hwnd));
    RECT rect{1, 2, 3, 4};
    EXPECT_FALSE(GetClientRect(hwnd, &rect));
    EXPECT_EQ(rect.left, 1) << "left untouched";
    EXPECT_FALSE(GetWindowRect(hwnd, &rect));
    POINT point{0, 0};
    EXPECT_FALSE(ClientToScreen(hwnd, &point));
    EXPECT_EQ(GetParent(hwnd), nullptr);
    char text[8] = "x";
    EXPECT_EQ(GetWindowTextA(hwnd, text, sizeof text), 0);
    EXPECT_EQ(SendMessageA(hwnd, WM_CLOSE, 0, 0), 0);
    EXPECT_FALSE(PostMessageA(hwnd, WM_USER, 0, 0));
  }
  EXPECT_FALSE(IsWindow(nullptr));
  // The process lives on and the connection still works.
  OwnedWindow window = make_top_level(0, 0, 10, 10);
  EXPECT_TRUE(IsWindow(window.get()));
}

TEST_F(ForeignWindows, foreign_window_geometry_and_visibility) {
  // A foreign window's size is read from X and matches the 64 x 48 the peer asked for; the hidden
  // peer window exists but is not visible.
  Peer host({"host-window", "64", "48"});
  RECT rect{};
  ASSERT_TRUE(GetWindowRect(host.window(), &rect));
  EXPECT_EQ(rect.right - rect.left, 64);
  EXPECT_EQ(rect.bottom - rect.top, 48);
  EXPECT_TRUE(IsWindowVisible(host.window()));
  Peer hidden({"hidden-window", "hidden"});
  EXPECT_TRUE(IsWindow(hidden.window()));
  EXPECT_FALSE(IsWindowVisible(hidden.window()));
}

}  // namespace
