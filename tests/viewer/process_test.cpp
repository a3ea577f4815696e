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

constexpr const char* kCaption = "Tavolin Ekran Koruyucusu";

void SleepUntil(std::chrono::steady_clock::time_point when) { std::this_thread::sleep_until(when); }

// The first screenshot, taken every 100 ms until the deadline, whose region differs from
// `from` by more than `threshold`; nothing when none does.
struct TimedShot {
  Screenshot shot;
  std::chrono::steady_clock::time_point taken;
};
std::optional<TimedShot> WaitForChange(XConnection& x, const Screenshot& from, int left, int top, int width,
                                       int height, double threshold, std::chrono::steady_clock::time_point deadline) {
  while (std::chrono::steady_clock::now() < deadline) {
    const auto taken = std::chrono::steady_clock::now();
    Screenshot shot = x.Shoot();
    if (MeanDifference(from, shot, left, top, width, height) > threshold) return TimedShot{std::move(shot), taken};
    std::this_thread::sleep_for(100ms);
  }
  return std::nullopt;
}

std::string Png(const std::string& name) { return (g_screenshots / (name + ".png")).string(); }

// A picture's top-left corner, as RGB rows of the given size.
std::vector<std::uint8_t> Corner(std::span<const std::uint8_t> jpeg, int width, int height) {
  const toolkit::Picture picture = toolkit::LoadPicture(jpeg);
  std::vector<std::uint8_t> rgb;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* bgr = &picture.bgr[(static_cast<std::size_t>(y) * picture.width + x) * 3];
      rgb.insert(rgb.end(), {bgr[2], bgr[1], bgr[0]});
    }
  }
  return rgb;
}

// The banner's picture inside its 1-pixel border, at the banner's place.
double BannerDifference(const Screenshot& shot, int left, int top, std::span<const std::uint8_t> banner) {
  return MeanDifference(shot, left + 1, top + 1, 608, 78, Corner(banner, 608, 78), 608);
}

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
  Window focus_root = 0, focus_parent = x.Focus(), *children = nullptr;
  unsigned count = 0;
  XQueryTree(x.display(), x.Focus(), &focus_root, &focus_parent, &children, &count);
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

void SendCloseRequest(XConnection& x, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(x.display(), "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x.display(), "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(x.display(), window, False, NoEventMask, &event);
  XFlush(x.display());
}

// 1024 x 768: the window, the banner for five seconds, the idle zoom and turns, the mouse,
// the keys and the wheel, the help picture, and Esc twice to end.
TEST(ViewerProcess, RunsOverTheScreenAndEndsOnEscTwice) {
  Program program(g_program, "/S");
  XConnection x;
  const auto window = x.WaitForWindow(kCaption, 30s);
  ASSERT_TRUE(window.has_value());
  const auto shown = std::chrono::steady_clock::now();

  // The banner of the 2048 panorama, centred; the view still until the script begins.
  SleepUntil(shown + 700ms);
  ExpectViewerWindow(x, *window, 1024, 768);
  const Screenshot start = x.Shoot();
  viewer_process::SavePng(Png("viewer_start"));
  EXPECT_LT(BannerDifference(start, 207, 344, tavolin::assets::banner_medium()), 3.0);
  SleepUntil(shown + 1700ms);
  const Screenshot still = x.Shoot();
  EXPECT_LT(MeanDifference(start, still, 0, 0, 1024, 300), 0.5);

  // Left alone: the opening zoom (ticks 250 to 300, about 4 s in at 64 ticks a second; later
  // when a loaded machine slows the ticks), then the turns; the banner is gone after five
  // seconds whatever the tick rate.
  const auto zooming = WaitForChange(x, still, 0, 0, 1024, 300, 2.0, shown + 20s);
  ASSERT_TRUE(zooming.has_value()) << "the idle script never moved the view";
  viewer_process::SavePng(Png("viewer_idle_zoom"));
  if (zooming->taken < shown + 4500ms) {
    // The frames of the zoom do not paint over the banner (when the zoom came before it went).
    EXPECT_LT(BannerDifference(zooming->shot, 207, 344, tavolin::assets::banner_medium()), 3.0);
  }
  SleepUntil(std::max(shown + 7000ms, zooming->taken + 1000ms));
  const Screenshot turning = x.Shoot();
  viewer_process::SavePng(Png("viewer_idle_7s"));
  EXPECT_GT(BannerDifference(turning, 207, 344, tavolin::assets::banner_medium()), 10.0);
  EXPECT_GT(MeanDifference(still, turning, 0, 0, 1024, 300), 2.0);
  EXPECT_TRUE(WaitForChange(x, turning, 0, 0, 1024, 768, 1.0, std::chrono::steady_clock::now() + 10s).has_value())
      << "the view stopped turning";
  viewer_process::SavePng(Png("viewer_idle_turned"));

  // The mouse turns the view (each move is turned one event late) and stops the script.
  ASSERT_TRUE(Xdotool("mousemove 600 400"));
  std::this_thread::sleep_for(300ms);
  const Screenshot before_look = x.Shoot();
  ASSERT_TRUE(Xdotool("mousemove 700 420"));
  std::this_thread::sleep_for(150ms);
  ASSERT_TRUE(Xdotool("mousemove 760 440"));
  std::this_thread::sleep_for(300ms);
  const Screenshot looked = x.Shoot();
  viewer_process::SavePng(Png("viewer_mouse"));
  EXPECT_GT(MeanDifference(before_look, looked, 0, 0, 1024, 768), 2.0);
  std::this_thread::sleep_for(300ms);
  const Screenshot settled = x.Shoot();
  EXPECT_LT(MeanDifference(looked, settled, 0, 0, 1024, 768), 0.5);  // the script waits
  EXPECT_TRUE(PointerIsBlank(x));  // over the drawing surface, the banner gone

  // A key, held with Shift, turns it; the wheel zooms it.
  ASSERT_TRUE(Xdotool("key shift+Right shift+Right shift+Right"));
  std::this_thread::sleep_for(300ms);
  const Screenshot keyed = x.Shoot();
  EXPECT_GT(MeanDifference(settled, keyed, 0, 0, 1024, 768), 2.0);
  ASSERT_TRUE(Xdotool("click 4"));
  std::this_thread::sleep_for(300ms);
  const Screenshot zoomed = x.Shoot();
  viewer_process::SavePng(Png("viewer_wheel"));
  EXPECT_GT(MeanDifference(keyed, zoomed, 0, 0, 1024, 768), 2.0);

  // F1 shows the help picture centred (inside its border at 188, 240); F9 hides it.
  const auto help = Corner(tavolin::assets::help_picture(), 648, 286);
  ASSERT_TRUE(Xdotool("key F1"));
  std::this_thread::sleep_for(400ms);
  EXPECT_LT(MeanDifference(x.Shoot(), 188, 240, 648, 286, help, 648), 3.0);
  // Turns drawn while it shows leave it in front.
  ASSERT_TRUE(Xdotool("key Left Left Up"));
  std::this_thread::sleep_for(300ms);
  viewer_process::SavePng(Png("viewer_help"));
  EXPECT_LT(MeanDifference(x.Shoot(), 188, 240, 648, 286, help, 648), 3.0);
  ASSERT_TRUE(Xdotool("key F9"));
  std::this_thread::sleep_for(400ms);
  EXPECT_GT(MeanDifference(x.Shoot(), 188, 240, 648, 286, help, 648), 10.0);
  ASSERT_TRUE(program.Running());

  // Esc shows it again; a second Esc ends the program.
  ASSERT_TRUE(Xdotool("key Escape"));
  std::this_thread::sleep_for(400ms);
  EXPECT_LT(MeanDifference(x.Shoot(), 188, 240, 648, 286, help, 648), 3.0);
  ASSERT_TRUE(program.Running());
  ASSERT_TRUE(Xdotool("key Escape"));
  EXPECT_EQ(program.WaitForExit(5s), 0);
}

TEST(ViewerProcess, F10Ends) {
  Program program(g_program, "/S");
  XConnection x;
  ASSERT_TRUE(x.WaitForWindow(kCaption, 30s).has_value());
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(Xdotool("key F10"));
  EXPECT_EQ(program.WaitForExit(5s), 0);
}

TEST(ViewerProcess, AnotherProgramTakingTheFocusEndsItWithinAFewTicks) {
  Program program(g_program, "/S");
  XConnection x;
  ASSERT_TRUE(x.WaitForWindow(kCaption, 30s).has_value());
  std::this_thread::sleep_for(300ms);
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
  const auto window = x.WaitForWindow(kCaption, 30s);
  ASSERT_TRUE(window.has_value());
  std::this_thread::sleep_for(300ms);
  SendCloseRequest(x, *window);
  EXPECT_EQ(program.WaitForExit(5s), 0);
}

// 800 x 600: the window over the screen and the banner centred at 95, 260; a key and a
// mouse move turn the view but leave the banner in place.
TEST(ViewerProcessScreen800, CoversTheScreenWithTheBannerCentred) {
  Program program(g_program, "/S");
  XConnection x;
  const auto window = x.WaitForWindow(kCaption, 30s);
  ASSERT_TRUE(window.has_value());
  std::this_thread::sleep_for(700ms);
  ExpectViewerWindow(x, *window, 800, 600);
  const Screenshot shot = x.Shoot();
  viewer_process::SavePng(Png("viewer_800x600"));
  EXPECT_LT(BannerDifference(shot, 95, 260, tavolin::assets::banner_medium()), 3.0);
  ASSERT_TRUE(Xdotool("key Right Right Down"));
  ASSERT_TRUE(Xdotool("mousemove 100 100"));
  std::this_thread::sleep_for(400ms);
  const Screenshot moved = x.Shoot();
  EXPECT_GT(MeanDifference(shot, moved, 0, 0, 800, 200), 2.0);
  EXPECT_LT(BannerDifference(moved, 95, 260, tavolin::assets::banner_medium()), 3.0);
  SendCloseRequest(x, *window);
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
