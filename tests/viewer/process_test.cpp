// The viewer as a user meets it: `tavolin /S` on the test's own virtual screen, driven with
// synthetic keys, mouse and wheel (xdotool) and read back from the server. Screenshots for
// a person to look at are saved beside the test (argument 2).
//   viewer_process_test <path of tavolin> <folder for screenshots> [gtest flags]
#include <gtest/gtest.h>  // before the X headers, whose macros clash with its names

#include "assets/assets.h"
#include "toolkit/picture.h"
#include "viewer_process.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <filesystem>
#include <thread>

namespace {

using namespace std::chrono_literals;
using viewer_process::MeanDifference;
using viewer_process::Program;
using viewer_process::Screenshot;
using viewer_process::XConnection;
using viewer_process::Xdotool;

std::string g_program;
std::filesystem::path g_screenshots;

using viewer_process::kCaption;

using viewer_process::BannerDifference;
using viewer_process::Corner;
using viewer_process::Clock;
using viewer_process::Ready;
using viewer_process::TimedShot;
using viewer_process::WaitForShot;
using viewer_process::WaitUntilReady;
using viewer_process::WaitUntilStill;

std::string Png(const std::string& name) { return (g_screenshots / (name + ".png")).string(); }

void ExpectViewerWindow(XConnection& x, Window window, int width, int height) {
  EXPECT_EQ(x.TopLevelWindows(kCaption).size(), 1u);
  const auto geometry = x.GeometryOf(window);
  EXPECT_EQ(geometry.x, 0);
  EXPECT_EQ(geometry.y, 0);
  EXPECT_EQ(geometry.width, width);
  EXPECT_EQ(geometry.height, height);
  EXPECT_EQ(geometry.border, 0);
  const auto states = x.AtomList(window, "_NET_WM_STATE");
  for (const char* state : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER",
                            "_NET_WM_STATE_FULLSCREEN"}) {
    EXPECT_NE(std::find(states.begin(), states.end(), state), states.end()) << state;
  }
  const auto motif = x.LongList(window, "_MOTIF_WM_HINTS");
  ASSERT_GE(motif.size(), 3u);
  EXPECT_EQ(motif[0] & 2, 2);  // decorations given ...
  EXPECT_EQ(motif[2], 0);      // ... and none
  const Window focus = x.Focus();
  ASSERT_NE(focus, 0u) << "no window holds the keyboard focus";
  Window focus_root = 0, focus_parent = 0, *children = nullptr;
  unsigned count = 0;
  XQueryTree(x.display(), focus, &focus_root, &focus_parent, &children, &count);
  if (children != nullptr) XFree(children);
  EXPECT_EQ(focus_parent, window) << "the focus is on Picture1, a child of the window";
  const auto stacking = x.StackingOrder();
  ASSERT_FALSE(stacking.empty());
  EXPECT_EQ(stacking.back(), window);  // in front of every other window
}

// The pointer shape where the pointer is has no visible pixel.
bool PointerIsBlank(XConnection& x) {
  XFixesCursorImage* image = XFixesGetCursorImage(x.display());
  if (image == nullptr) return false;
  bool blank = true;
  for (int i = 0; i < image->width * image->height; ++i) blank = blank && (image->pixels[i] >> 24) == 0;
  XFree(image);
  return blank;
}

// The first frame of the idle script's opening zoom: the first screenshot whose upper part
// (above the banner) differs from the first frame's. The zoom waits for tick 250, 3.9 s after
// the load at 64 ticks a second (later, never sooner, when a loaded machine slows the ticks),
// and the load comes after the process start; so a view that moves sooner is a fault.
std::optional<TimedShot> WaitForOpeningZoom(XConnection& x, const Program& program, const Ready& ready) {
  auto zooming = WaitForShot(x, 30s, [&](const Screenshot& shot) {
    return MeanDifference(ready.shot, shot, 0, 0, shot.width, 300) > 2.0;
  });
  if (zooming.has_value()) {
    EXPECT_GE(zooming->taken, program.Started() + 3500ms) << "the view moved before the opening zoom";
  }
  return zooming;
}

// Whether a screenshot taken then shows the banner for certain: the banner goes 5 s after the
// load (a timer of its own, which a loaded machine does not slow as it slows the ticks).
bool BannerSurelyUp(const Program& program, Clock::time_point taken) {
  return taken < program.Started() + 4900ms;
}

long long MsAfterStart(const Program& program, Clock::time_point taken) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(taken - program.Started()).count();
}

// 1024 x 768: the window, the banner for five seconds, the idle zoom and turns, the mouse,
// the keys and the wheel, the help picture, and Esc twice to end.
TEST(ViewerProcess, RunsOverTheScreenAndEndsOnEscTwice) {
  Program program(g_program, "/S");
  XConnection x;
  const auto banner = [](const Screenshot& shot) {
    return BannerDifference(shot, 207, 344, tavolin::assets::banner_medium());
  };
  const auto help_picture = Corner(tavolin::assets::help_picture(), 648, 286);
  const auto help = [&](const Screenshot& shot) { return MeanDifference(shot, 188, 240, 648, 286, help_picture, 648); };
  const auto differs = [](const Screenshot& from, int top, int height, double threshold) {
    return [&from, top, height, threshold](const Screenshot& shot) {
      return MeanDifference(from, shot, 0, top, shot.width, height) > threshold;
    };
  };

  // The banner of the 2048 panorama, centred, over the first frame.
  const auto ready = WaitUntilReady(x, 207, 344);
  ASSERT_TRUE(ready.has_value()) << "no first frame with the banner";
  ExpectViewerWindow(x, ready->window, 1024, 768);
  viewer_process::SavePng(Png("viewer_start"));

  // Left alone, the view stays still until the script's opening zoom: the first frame that
  // differs from the first one comes no sooner than tick 250 after the load.
  const auto zooming = WaitForOpeningZoom(x, program, *ready);
  ASSERT_TRUE(zooming.has_value()) << "the idle script never moved the view";
  viewer_process::SavePng(Png("viewer_idle_zoom"));

  // Then the turns; the banner goes five seconds after the load.
  const auto banner_gone = WaitForShot(x, 15s, [&](const Screenshot& shot) { return banner(shot) > 10.0; });
  ASSERT_TRUE(banner_gone.has_value()) << "the banner stayed";
  const auto turned = WaitForShot(x, 10s, differs(banner_gone->shot, 0, 768, 1.0));
  ASSERT_TRUE(turned.has_value()) << "the view stopped turning";
  viewer_process::SavePng(Png("viewer_idle_turned"));

  // The mouse turns the view (each move is turned one event late) and stops the script: the
  // screen comes to rest, which it never does while the script turns it.
  ASSERT_TRUE(Xdotool("mousemove 600 400"));
  const auto before_look = WaitUntilStill(x, 3s);
  ASSERT_TRUE(before_look.has_value()) << "the script went on after a mouse move";
  ASSERT_TRUE(Xdotool("mousemove 700 420"));
  std::this_thread::sleep_for(150ms);
  ASSERT_TRUE(Xdotool("mousemove 760 440"));
  EXPECT_TRUE(WaitForShot(x, 10s, differs(*before_look, 0, 768, 2.0)).has_value()) << "the mouse did not turn it";
  const auto settled = WaitUntilStill(x, 3s);
  ASSERT_TRUE(settled.has_value()) << "the script went on after a mouse move";
  viewer_process::SavePng(Png("viewer_mouse"));
  EXPECT_TRUE(PointerIsBlank(x));  // over the drawing surface, the banner gone

  // A key, held with Shift, turns it; the wheel zooms it.
  ASSERT_TRUE(Xdotool("key shift+Right shift+Right shift+Right"));
  EXPECT_TRUE(WaitForShot(x, 10s, differs(*settled, 0, 768, 2.0)).has_value()) << "the keys did not turn it";
  const auto keyed = WaitUntilStill(x, 10s);
  ASSERT_TRUE(keyed.has_value());
  ASSERT_TRUE(Xdotool("click 4"));
  EXPECT_TRUE(WaitForShot(x, 10s, differs(*keyed, 0, 768, 2.0)).has_value()) << "the wheel did not zoom it";
  ASSERT_TRUE(WaitUntilStill(x, 10s).has_value());
  viewer_process::SavePng(Png("viewer_wheel"));

  // F1 shows the help picture centred (inside its border at 188, 240); F9 hides it.
  ASSERT_TRUE(Xdotool("key F1"));
  const auto helped = WaitForShot(x, 10s, [&](const Screenshot& shot) { return help(shot) < 3.0; });
  ASSERT_TRUE(helped.has_value()) << "F1 showed no help picture";
  // Turns drawn while it shows (above it, the view changes) leave it in front.
  ASSERT_TRUE(Xdotool("key Left Left Up"));
  EXPECT_TRUE(WaitForShot(x, 10s, differs(helped->shot, 0, 240, 2.0)).has_value()) << "the keys did not turn it";
  const auto turned_under_help = WaitUntilStill(x, 10s);
  ASSERT_TRUE(turned_under_help.has_value());
  viewer_process::SavePng(Png("viewer_help"));
  EXPECT_LT(help(*turned_under_help), 3.0);
  ASSERT_TRUE(Xdotool("key F9"));
  EXPECT_TRUE(WaitForShot(x, 10s, [&](const Screenshot& shot) { return help(shot) > 10.0; }).has_value())
      << "F9 left the help picture";
  ASSERT_TRUE(program.Running());

  // Esc shows it again; a second Esc ends the program.
  ASSERT_TRUE(Xdotool("key Escape"));
  EXPECT_TRUE(WaitForShot(x, 10s, [&](const Screenshot& shot) { return help(shot) < 3.0; }).has_value())
      << "Esc showed no help picture";
  ASSERT_TRUE(program.Running());
  ASSERT_TRUE(Xdotool("key Escape"));
  EXPECT_EQ(program.WaitForExit(10s), 0);
}

// The opening zoom's frames do not paint over the banner; proven only when the zoom begins
// while the banner surely shows, else the test says why it proved nothing.
TEST(ViewerProcess, OpeningZoomLeavesTheBannerInFront) {
  Program program(g_program, "/S");
  XConnection x;
  const auto ready = WaitUntilReady(x, 207, 344);
  ASSERT_TRUE(ready.has_value()) << "no first frame with the banner";
  const auto zooming = WaitForOpeningZoom(x, program, *ready);
  ASSERT_TRUE(zooming.has_value()) << "the idle script never moved the view";
  if (!BannerSurelyUp(program, zooming->taken)) {
    GTEST_SKIP() << "the zoom began " << MsAfterStart(program, zooming->taken)
                 << " ms after the start, when the banner may have gone (the machine slowed the ticks)";
  }
  EXPECT_LT(BannerDifference(zooming->shot, 207, 344, tavolin::assets::banner_medium()), 3.0);
}

TEST(ViewerProcess, F10Ends) {
  Program program(g_program, "/S");
  XConnection x;
  ASSERT_TRUE(WaitUntilReady(x, 207, 344).has_value());
  ASSERT_TRUE(Xdotool("key F10"));
  EXPECT_EQ(program.WaitForExit(5s), 0);
}

TEST(ViewerProcess, AnotherProgramTakingTheFocusEndsItWithinAFewTicks) {
  Program program(g_program, "/S");
  XConnection x;
  ASSERT_TRUE(WaitUntilReady(x, 207, 344).has_value());
  ASSERT_TRUE(program.Running());

  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  const Window other = XCreateWindow(x.display(), DefaultRootWindow(x.display()), 10, 10, 50, 50, 0, CopyFromParent,
                                     InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
  XMapRaised(x.display(), other);
  XSync(x.display(), False);
  XSetInputFocus(x.display(), other, RevertToParent, CurrentTime);
  XSync(x.display(), False);
  EXPECT_EQ(program.WaitForExit(2s), 0);
  XDestroyWindow(x.display(), other);
}

TEST(ViewerProcess, CloseRequestEndsIt) {
  Program program(g_program, "/S");
  XConnection x;
  const auto ready = WaitUntilReady(x, 207, 344);
  ASSERT_TRUE(ready.has_value());
  test_support::send_close_request(x.display(), ready->window);
  EXPECT_EQ(program.WaitForExit(5s), 0);
}

// 800 x 600: the window over the screen and the banner centred at 95, 260; a key and a
// mouse move turn the view but leave the banner in place.
TEST(ViewerProcessScreen800, CoversTheScreenWithTheBannerCentred) {
  Program program(g_program, "/S");
  XConnection x;
  const auto ready = WaitUntilReady(x, 95, 260);
  ASSERT_TRUE(ready.has_value()) << "no first frame with the banner";
  ExpectViewerWindow(x, ready->window, 800, 600);
  viewer_process::SavePng(Png("viewer_800x600"));
  ASSERT_TRUE(Xdotool("key Right Right Down"));
  ASSERT_TRUE(Xdotool("mousemove 100 100"));
  const auto turned = WaitForShot(x, 10s, [&](const Screenshot& shot) {
    return MeanDifference(ready->shot, shot, 0, 0, 800, 200) > 2.0;
  });
  ASSERT_TRUE(turned.has_value()) << "the key and the mouse did not turn it";
  // The turns do not paint over the banner, proven by a turned frame taken while it surely shows.
  const bool banner_checked = BannerSurelyUp(program, turned->taken);
  if (banner_checked) {
    EXPECT_LT(BannerDifference(turned->shot, 95, 260, tavolin::assets::banner_medium()), 3.0);
  }
  ASSERT_TRUE(WaitUntilStill(x, 3s).has_value());
  test_support::send_close_request(x.display(), ready->window);
  EXPECT_EQ(program.WaitForExit(5s), 0);
  if (!banner_checked) {
    GTEST_SKIP() << "the banner went unchecked: the first turned frame came " << MsAfterStart(program, turned->taken)
                 << " ms after the start, when the banner may have gone";
  }
}

// A 16-bit display (5-6-5): the viewer takes the closest pixel format, 16 colour bits with a
// 24-bit depth buffer, and shows the panorama.
TEST(ViewerProcessDepth16, ShowsThePanorama) {
  Program program(g_program, "/S");
  XConnection x;
  const auto ready = WaitUntilReady(x, 207, 344, 8.0);
  ASSERT_TRUE(ready.has_value()) << "no first frame with the banner";
  EXPECT_TRUE(x.TopLevelWindows("Fatal Error In Tavolin").empty());
  ExpectViewerWindow(x, ready->window, 1024, 768);
  viewer_process::SavePng(Png("viewer_16_bit"));
  // The sky of the panorama over the top of the screen, not the clear colour.
  double red = 0;
  double blue = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x_pixel = 0; x_pixel < 1024; ++x_pixel) {
      red += ready->shot.at(x_pixel, y)[0];
      blue += ready->shot.at(x_pixel, y)[2];
    }
  }
  const double pixels = 200.0 * 1024;
  EXPECT_GT(blue / pixels, 100.0);
  EXPECT_GT(blue, red);
  test_support::send_close_request(x.display(), ready->window);
  EXPECT_EQ(program.WaitForExit(5s), 0);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <tavolin> <screenshot folder>\n", argv[0]);
    return 2;
  }
  g_program = argv[1];
  g_screenshots = argv[2];
  std::filesystem::create_directories(g_screenshots);
  return RUN_ALL_TESTS();
}
