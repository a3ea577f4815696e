// The shell's window routines in-process, on the test's virtual X server: the
// single-instance test against windows of other clients, the preview hook on a window of
// the test's own, and the preview form lending its box to a host window and taking it back.
#include "shell/ekran_koru_yordam.h"
#include "shell/frm_onizleme.h"
#include "tests/shell/x_query.h"
#include "tests/support/child_process.h"
#include "toolkit/program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace EkranKoruYordam;
using test_support::ChildProcess;
using shell_test::Window;
using namespace std::chrono_literals;

const std::string caption = instance_caption;

// Another X client with one window of the given options; its id is read into `window`.
std::unique_ptr<ChildProcess> other_client(Window& window, const std::vector<std::string>& options) {
  return test_support::start_window_client(PREVIEW_HOST, options, window);
}

HWND as_hwnd(Window window) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window)); }

// --- the single-instance test ---

TEST(NoWindowWithCaption, TrueWhileNoTopLevelWindowCarriesTheCaption) {
  EXPECT_EQ(NoWindowWithCaption(caption), truth_true);
}

TEST(NoWindowWithCaption, FindsHiddenAndShownWindowsOfOtherClients) {
  for (const auto& options : std::vector<std::vector<std::string>>{
           {"--name", caption, "--unmapped"}, {"--name", caption}}) {
    Window window = 0;
    {
      const auto other = other_client(window, options);
      EXPECT_EQ(NoWindowWithCaption(caption), truth_false) << options.size();
    }
    // The client has ended and its window with it.
    EXPECT_TRUE(shell_test::eventually([] { return NoWindowWithCaption(caption) == truth_true; },
                                       5000ms));
  }
}

TEST(NoWindowWithCaption, OnlyTheExactCaptionCounts) {
  Window window = 0;
  const auto other = other_client(window, {"--name", caption + " ", "--unmapped"});
  EXPECT_EQ(NoWindowWithCaption(caption), truth_true);
  EXPECT_EQ(NoWindowWithCaption("Tavolin Ekran"), truth_true);
}

TEST(NoWindowWithCaption, ChildWindowsDoNotCount) {
  shell_test::XInspector x;
  const auto parent = x.create_window(x.root(), "parent");
  x.create_window(parent, caption);
  EXPECT_EQ(NoWindowWithCaption(caption), truth_true);
  x.destroy(parent);
}

// --- the preview hook on a window whose own procedure the test watches ---

std::vector<UINT> received;

LRESULT CALLBACK recording_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  received.push_back(message);
  if (message == WM_USER + 7) return 42;
  return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK other_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

class PreviewHook : public testing::Test {
 protected:
  void SetUp() override {
    static const ATOM registered = [] {
      WNDCLASSA window_class{};
      window_class.lpfnWndProc = recording_proc;
      window_class.lpszClassName = "ShellHookTest";
      return RegisterClassA(&window_class);
    }();
    ASSERT_NE(registered, 0);
    window_ = CreateWindowExA(0, "ShellHookTest", "hook test", WS_POPUP, 0, 0, 10, 10, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    received.clear();
    PreviousPreviewProc = 0;
  }
  void TearDown() override {
    PreviousPreviewProc = 0;
    DestroyWindow(window_);
  }

  bool received_message(UINT message) const {
    return std::find(received.begin(), received.end(), message) != received.end();
  }

  HWND window_ = nullptr;
};

TEST_F(PreviewHook, HandsOtherMessagesToThePreviousProcedure) {
  HookPreview(window_);
  EXPECT_EQ(PreviousPreviewProc, reinterpret_cast<LONG_PTR>(&recording_proc));
  EXPECT_EQ(GetWindowLongPtrA(window_, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&PreviewWindowProc));
  EXPECT_EQ(SendMessageA(window_, WM_USER + 7, 1, 2), 42);
  EXPECT_TRUE(received_message(WM_USER + 7));
  UnhookPreview(window_);
}

TEST_F(PreviewHook, AnswersZeroToEverythingWhileNoProcedureIsSaved) {
  PreviewAttached = truth_true;
  EXPECT_EQ(PreviewWindowProc(window_, WM_USER + 7, 1, 2), 0);
  EXPECT_EQ(PreviewWindowProc(window_, WM_CLOSE, 0, 0), 0);
  EXPECT_TRUE(received.empty());
  EXPECT_EQ(PreviewAttached, truth_true);
}

TEST_F(PreviewHook, UnhookPutsTheProcedureBackOnce) {
  HookPreview(window_);
  UnhookPreview(window_);
  EXPECT_EQ(GetWindowLongPtrA(window_, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&recording_proc));
  EXPECT_EQ(PreviousPreviewProc, 0);
  // A second unhook changes nothing, whatever the window's procedure is by then.
  SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&other_proc));
  UnhookPreview(window_);
  EXPECT_EQ(GetWindowLongPtrA(window_, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&other_proc));
}

TEST_F(PreviewHook, AFailedHookLeavesNoSavedProcedure) {
  PreviousPreviewProc = 1234;
  HWND gone = window_;
  DestroyWindow(window_);
  window_ = nullptr;
  HookPreview(gone);
  EXPECT_EQ(PreviousPreviewProc, 0);
}

// --- the preview form with a host window of another client ---

TEST(PreviewForm, LendsItsBoxToTheHostAndTakesItBackOnClose) {
  shell_test::XInspector x;
  Window host_window = 0;
  const auto other = other_client(host_window, {"--size", "152x112"});
  HostWindow = static_cast<std::int32_t>(host_window);
  TwipsX = 15;
  TwipsY = 15;

  FrmÖnizleme().Load();
  TFrmÖnizleme& form = FrmÖnizleme();
  const HWND box = form.Picture1.hWnd();
  EXPECT_EQ(PreviewAttached, truth_true);
  EXPECT_EQ(GetParent(box), as_hwnd(host_window));
  EXPECT_EQ(form.Picture1.Width(), 2280);
  EXPECT_EQ(form.Picture1.Height(), 1680);
  const auto placed = x.info(reinterpret_cast<std::uintptr_t>(box));
  EXPECT_EQ(placed.width, 152);
  EXPECT_EQ(placed.height, 112);
  EXPECT_NE(PreviousPreviewProc, 0);

  // The close request is answered 0 and takes the box back; a second one changes nothing.
  for (int request = 0; request < 2; ++request) {
    EXPECT_EQ(SendMessageA(box, WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(GetParent(box), form.hWnd());
    EXPECT_EQ(PreviewAttached, truth_false);
    EXPECT_TRUE(IsWindow(box));
  }
  EXPECT_TRUE(x.children(host_window).empty());

  // The next tick unloads the form, and the unload takes the hook off.
  EXPECT_TRUE(shell_test::eventually(
      [&] {
        toolkit::DoEvents();
        return !form.Loaded();
      },
      2000ms));
  EXPECT_EQ(PreviousPreviewProc, 0);
}

}  // namespace
