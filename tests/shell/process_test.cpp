// The program's switches as a screen-saver host sees them: `tavolin` started as a process
// on the test's virtual X server, a host window made by another X client, and the
// windows that appear, move and go watched through a connection of the test's own.
#include "assets/assets.h"
#include "tests/shell/x_query.h"
#include "tests/support/child_process.h"
#include "toolkit/picture.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace shell_test {
namespace {

namespace fs = std::filesystem;
using test_support::ChildProcess;
using test_support::elapsed_ms;
using namespace std::chrono_literals;

const std::string caption = "Tavolin Ekran Koruyucusu";
// Generous bands: the preview's timer looks every 400 ms; "at once" allows a slow start.
constexpr auto at_once = 5000ms;
constexpr auto within_a_tick = 1500ms;
constexpr auto window_appears = 15000ms;

class ShellProcess : public testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::temp_directory_path() / ("shell_process_" + std::to_string(::getpid()));
    fs::create_directories(home_);
    environment_ = {{"TAVOLIN_REGISTRY", (home_ / "registry.reg").string()},
                    {"TAVOLIN_PASSWORD_FILE", (home_ / "password").string()},
                    {"TAVOLIN_DRIVE_C", (home_ / "drive_c").string()},
                    {"TAVOLIN_SYSTEM_DIR", (home_ / "system").string()},
                    {"TAVOLIN_LOCK_DIR", (home_ / "locks").string()}};
  }
  void TearDown() override {
    x_.restore_resources();
    fs::remove_all(home_);
  }

  std::unique_ptr<ChildProcess> tavolin(const std::vector<std::string>& arguments) {
    test_support::ChildOptions options{.arguments = {TAVOLIN_PROGRAM}, .environment = environment_};
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    return std::make_unique<ChildProcess>(options);
  }

  // A host window of another client; returns the client (its id is read into `window`).
  std::unique_ptr<ChildProcess> host(Window& window, const std::vector<std::string>& options = {}) {
    return test_support::start_window_client(PREVIEW_HOST, options, window);
  }

  // The one viewable child of `host_window` once there is one, else 0.
  Window attached_preview(Window host_window, std::chrono::milliseconds timeout = window_appears) {
    Window found = 0;
    eventually(
        [&] {
          for (const Window child : x_.children(host_window))
            if (x_.info(child).viewable) found = child;
          return found != 0;
        },
        timeout);
    return found;
  }

  Window viewable_top_level(const std::string& name, std::chrono::milliseconds timeout) {
    Window found = 0;
    eventually(
        [&] {
          for (const Window window : x_.top_level_named(name))
            if (x_.info(window).viewable) found = window;
          return found != 0;
        },
        timeout);
    return found;
  }

  // Runs tavolin with the arguments, expects it to end at once without mapping a window.
  void expect_ends_at_once_showing_nothing(const std::vector<std::string>& arguments) {
    const std::string label = arguments.empty() ? "(no arguments)" : arguments.front();
    x_.watch_maps();
    auto process = tavolin(arguments);
    const auto status = process->wait_for_exit(at_once);
    ASSERT_TRUE(status.has_value()) << label << " did not end";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << label;
    EXPECT_TRUE(x_.mapped_since_watch().empty()) << label << " mapped a window";
  }

  XInspector x_;
  fs::path home_;
  std::map<std::string, std::string> environment_;
};

// --- dispatch ---

TEST_F(ShellProcess, UnknownSwitchesEndAtOnce) {
  for (const char* argument : {"-S", "/", "/X", "x"}) expect_ends_at_once_showing_nothing({argument});
}

TEST_F(ShellProcess, ViewerIsRefusedWhileAHiddenWindowCarriesTheCaption) {
  Window marker = 0;
  const auto other = host(marker, {"--name", caption, "--unmapped"});
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {"/S"}, {"/s"}, {"/Sx"}, {"/S", "1234"}, {}, {""}})
    expect_ends_at_once_showing_nothing(arguments);
}

TEST_F(ShellProcess, ASimilarCaptionDoesNotCount) {
  Window marker = 0;
  const auto other = host(marker, {"--name", caption + " ", "--unmapped"});
  auto viewer = tavolin({"/S"});
  EXPECT_NE(viewable_top_level(caption, window_appears), 0u);
}

TEST_F(ShellProcess, SecondViewerShowsNothingWhileTheFirstRuns) {
  auto first = tavolin({"/S"});
  const Window viewer = viewable_top_level(caption, window_appears);
  ASSERT_NE(viewer, 0u) << "the viewer did not show";
  for (const auto& arguments :
       std::vector<std::vector<std::string>>{{"/S"}, {"/s"}, {"/Sx"}, {}})
    expect_ends_at_once_showing_nothing(arguments);
  EXPECT_TRUE(first->running());
}

// On a server without GLX (its own test entry, tools/with-xvfb --no-glx) the viewer's OpenGL
// set-up fails in its load event, and the saver shows its fatal box over its hidden window.
class ShellProcessWithoutGlx : public ShellProcess {
 protected:
  void SetUp() override {
    ShellProcess::SetUp();
    ASSERT_FALSE(x_.has_extension("GLX")) << "needs an X server without GLX (tools/with-xvfb --no-glx)";
  }
};

const std::string fatal_box = "Fatal Error In Tavolin";

// The first saver's window marks it from before its load event: a second saver with the same
// lock folder finds it and ends while the first one's box is still up, and shows no box.
TEST_F(ShellProcessWithoutGlx, SecondViewerEndsAtOnceWhileTheFirstShowsItsFatalBox) {
  auto first = tavolin({"/S"});
  const Window box = viewable_top_level(fatal_box, window_appears);
  ASSERT_NE(box, 0u) << "the first saver showed no fatal box";
  ASSERT_EQ(x_.top_level_named(caption).size(), 1u) << "the first saver's window is not there";
  expect_ends_at_once_showing_nothing({"/S"});
  EXPECT_TRUE(first->running());
  EXPECT_EQ(x_.top_level_named(fatal_box), std::vector<Window>{box}) << "not the first saver's box alone";

  x_.send_delete_window(box);
  const auto status = first->wait_for_exit(at_once);
  ASSERT_TRUE(status.has_value()) << "the first saver did not end with its box";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

// --- settings window ---

TEST_F(ShellProcess, SettingsWindowShowsUntilClosed) {
  for (const char* argument : {"/C", "/c:12", "/C 12"}) {
    auto settings = tavolin({argument});
    const Window window = viewable_top_level(caption, window_appears);
    ASSERT_NE(window, 0u) << argument << ": no settings window";
    const WindowInfo shown = x_.info(window);
    EXPECT_EQ(shown.width, 650) << argument;  // 9750 by 3615 twips at 15 twips per pixel
    EXPECT_EQ(shown.height, 241) << argument;
    const auto box = x_.children(window);
    EXPECT_FALSE(box.empty()) << argument << ": no picture box";
    x_.send_delete_window(window);
    const auto status = settings->wait_for_exit(at_once);
    ASSERT_TRUE(status.has_value()) << argument << ": still running after its window closed";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << argument;
  }
}

// Under a window manager (the tests' minimal one): the fixed single border without minimise or
// maximise buttons is told as a fixed size and as Motif functions (move, close) and
// decorations (border, title, menu).
TEST_F(ShellProcess, SettingsWindowTellsTheWindowManagerItsFixedFrame) {
  ChildProcess manager({.arguments = {CORE_PEER, "window-manager"}, .pipe_stdin = true, .capture_output = true});
  ASSERT_EQ(manager.read_line(window_appears), "ready");
  ASSERT_TRUE(x_.window_manager_running());
  auto settings = tavolin({"/C"});
  const Window window = viewable_top_level(caption, window_appears);
  ASSERT_NE(window, 0u) << "no settings window";
  const SizeHints size = x_.size_hints(window);
  EXPECT_TRUE(size.has_minimum && size.has_maximum) << "a fixed size";
  EXPECT_EQ(size.min_width, 650);
  EXPECT_EQ(size.max_width, 650);
  EXPECT_EQ(size.min_height, 241);
  EXPECT_EQ(size.max_height, 241);
  const std::vector<long> motif = x_.longs(window, "_MOTIF_WM_HINTS");
  ASSERT_EQ(motif.size(), 5u);
  EXPECT_EQ(motif[0], 1 | 2) << "functions and decorations given";
  EXPECT_EQ(motif[1], 4 | 32) << "move and close; no resize, minimise or maximise";
  EXPECT_EQ(motif[2], 2 | 8 | 16) << "border, title and menu; no resize handles or buttons";
  x_.send_delete_window(window);
  EXPECT_TRUE(settings->wait_for_exit(at_once).has_value());
  // The next test starts without a window manager.
  manager.close_stdin();
  EXPECT_TRUE(manager.wait_for_exit(at_once).has_value());
  EXPECT_TRUE(eventually([&] { return !x_.window_manager_running(); }, at_once));
}

// The settings window's picture box: its size with its border at the screen's twips per
// pixel, the black single-line border, the information picture from the top-left corner of
// the client area at its own size, and what shows beside it.
struct SettingsBoxCase {
  double dpi;
  int twips_per_pixel;
  int box_width;   // the box, border included
  int box_height;
};

void PrintTo(const SettingsBoxCase& c, std::ostream* os) { *os << c.twips_per_pixel << " twips per pixel"; }

class SettingsBox : public ShellProcess, public testing::WithParamInterface<SettingsBoxCase> {};

TEST_P(SettingsBox, ShowsTheInformationPictureInItsBorder) {
  const SettingsBoxCase c = GetParam();
  x_.set_xft_dpi(c.dpi);
  auto settings = tavolin({"/C"});
  const Window window = viewable_top_level(caption, window_appears);
  ASSERT_NE(window, 0u) << "no settings window";
  const auto children = x_.children(window);
  ASSERT_EQ(children.size(), 1u) << "not one picture box";
  const Window box = children.front();
  const WindowInfo placed = x_.info(box);
  EXPECT_EQ(placed.x, 0);
  EXPECT_EQ(placed.y, 0);
  EXPECT_EQ(placed.width, c.box_width);  // 9735 by 3615 twips, fractions dropped
  EXPECT_EQ(placed.height, c.box_height);
  ASSERT_GT(placed.width, 2);
  ASSERT_GT(placed.height, 2);

  // The picture inside the border, at its own size, cut off by the box's edges.
  const toolkit::Picture picture = toolkit::LoadPicture(tavolin::assets::help_picture());
  const int inside_width = placed.width - 2;
  const int inside_height = placed.height - 2;
  const int seen_width = std::min(picture.width, inside_width);
  const int seen_height = std::min(picture.height, inside_height);
  const auto picture_difference = [&](const test_support::Pixels& shown) {
    double sum = 0;
    for (int y = 0; y < seen_height; ++y) {
      for (int x = 0; x < seen_width; ++x) {
        const std::uint8_t* bgr = &picture.bgr[(static_cast<std::size_t>(y) * picture.width + x) * 3];
        const std::uint8_t* rgb = shown.at(x + 1, y + 1);
        for (int channel = 0; channel < 3; ++channel) sum += std::abs(int{rgb[channel]} - int{bgr[2 - channel]});
      }
    }
    return sum / (3.0 * seen_width * seen_height);
  };
  test_support::Pixels shown;
  EXPECT_TRUE(eventually(
      [&] {
        shown = x_.pixels(box, 0, 0, placed.width, placed.height);
        return !shown.empty() && picture_difference(shown) < 1.0;
      },
      at_once))
      << "the picture is not at the top-left of the box, at its own size";
  ASSERT_FALSE(shown.empty());

  const auto colour_at = [&](int x, int y) {
    const std::uint8_t* rgb = shown.at(x, y);
    return (rgb[0] << 16) | (rgb[1] << 8) | rgb[2];
  };
  int border_not_black = 0;
  for (int x = 0; x < placed.width; ++x) border_not_black += colour_at(x, 0) != 0 || colour_at(x, placed.height - 1) != 0;
  for (int y = 0; y < placed.height; ++y) border_not_black += colour_at(0, y) != 0 || colour_at(placed.width - 1, y) != 0;
  EXPECT_EQ(border_not_black, 0) << "the border is not a black line around the box";

  // Where the box is larger than the picture: the box's background (the window colour, white).
  int beside_not_background = 0;
  for (int y = 1; y < placed.height - 1; ++y)
    for (int x = 1; x < placed.width - 1; ++x)
      if (x > picture.width || y > picture.height) beside_not_background += colour_at(x, y) != 0xFFFFFF;
  EXPECT_EQ(beside_not_background, 0) << "the box's background does not show beside the picture";

  // The form's client area is one pixel wider than the box: its white shows at the right edge.
  const WindowInfo form = x_.info(window);
  ASSERT_GT(form.width, placed.width) << "no strip of the form beside the box";
  const test_support::Pixels strip = x_.pixels(window, placed.width, 0, form.width - placed.width, form.height);
  ASSERT_FALSE(strip.empty());
  EXPECT_EQ(std::count(strip.rgb.begin(), strip.rgb.end(), 0xFF), static_cast<std::ptrdiff_t>(strip.rgb.size()))
      << "the form's white does not show at the right edge";

  x_.send_delete_window(window);
  EXPECT_TRUE(settings->wait_for_exit(at_once).has_value()) << "still running after its window closed";
}

INSTANTIATE_TEST_SUITE_P(
    TwipsPerPixel, SettingsBox,
    testing::Values(SettingsBoxCase{96, 15, 649, 241},    // the picture's lowest rows and last columns cut off
                    SettingsBoxCase{120, 12, 811, 301}),  // the whole picture, the background beside it
    [](const testing::TestParamInfo<SettingsBoxCase>& info) {
      return std::to_string(info.param.twips_per_pixel) + "TwipsPerPixel";
    });

TEST_F(ShellProcess, TwoSettingsWindowsMayShowAtOnce) {
  auto first = tavolin({"/C"});
  ASSERT_NE(viewable_top_level(caption, window_appears), 0u);
  auto second = tavolin({"/C"});
  EXPECT_TRUE(eventually(
      [&] {
        int viewable = 0;
        for (const Window window : x_.top_level_named(caption)) viewable += x_.info(window).viewable;
        return viewable == 2;
      },
      window_appears));
}

// --- host handle out of range ---

TEST_F(ShellProcess, HandleBeyond32BitsGivesTheErrorReportAndNoForm) {
  for (const char* argument : {"/P 99999999999", "/P 2147483648", "/A 4294967296"}) {
    auto process = tavolin({argument});
    const Window report = viewable_top_level("Tavolin", window_appears);
    ASSERT_NE(report, 0u) << argument << ": no error report";
    EXPECT_TRUE(x_.top_level_named(caption).empty()) << argument << ": a form was loaded";
    x_.send_delete_window(report);
    const auto status = process->wait_for_exit(at_once);
    ASSERT_TRUE(status.has_value()) << argument << ": did not end after the report";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 6) << argument;  // Overflow
  }
}

// --- preview ---

TEST_F(ShellProcess, PreviewFillsTheHostsClientArea) {
  Window host_window = 0;
  const auto other = host(host_window, {"--size", "152x112"});
  auto preview = tavolin({"/P", std::to_string(host_window)});
  const Window box = attached_preview(host_window);
  ASSERT_NE(box, 0u) << "no picture box in the host window";
  const WindowInfo placed = x_.info(box);
  EXPECT_EQ(placed.x, 0);
  EXPECT_EQ(placed.y, 0);
  EXPECT_EQ(placed.width, 152);  // 2280 by 1680 twips at 15 twips per pixel
  EXPECT_EQ(placed.height, 112);
  // The form itself stays hidden, and counts as a running instance.
  const auto forms = x_.top_level_named(caption);
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_FALSE(x_.info(forms.front()).viewable);
  EXPECT_TRUE(preview->running());
}

// What the host shows of the preview at 15 twips per pixel: black over its whole 152 x 112
// client area, none of the host's own grey, and the labels' light pixels from the places
// their twips give (the text starts at the label's left, within its design rows).
enum class Ink { White, Red };
struct PreviewLabel {
  const char* what;
  int left, top;  // twips from the box's top-left corner
  int height;     // twips, the design height
  Ink ink;
  bool shows;  // false: a label that may stay empty
};
constexpr PreviewLabel preview_labels[] = {
    {"the title's first line", 480, 0, 315, Ink::White, true},
    {"the title's second line", 480, 240, 315, Ink::White, false},
    {"Ekran Koruyucu", 480, 720, 225, Ink::White, true},
    {"( Ver.1.0.0.3 )", 600, 960, 225, Ink::White, true},
    {"the red line", 240, 1320, 330, Ink::Red, true},
};
constexpr int preview_twips_per_pixel = 15;

// A pixel of a label's text, lighter than the host's grey (0x808080) would be.
bool is_light(const std::uint8_t* rgb, Ink ink) {
  if (ink == Ink::White) return rgb[0] >= 160 && rgb[1] >= 160 && rgb[2] >= 160;
  return rgb[0] >= 160 && rgb[1] < 96 && rgb[2] < 96;
}

// Whether pixel (x, y) lies in the label's band: right of its left edge, in its design rows
// with a few pixels' room below (AutoSize sizes it from its caption, in whatever font stands
// in for the design's, so its width is not known here).
bool in_band(const PreviewLabel& label, int x, int y) {
  constexpr int room = 3;
  const int top = label.top / preview_twips_per_pixel;
  return x >= label.left / preview_twips_per_pixel && y >= top &&
         y < top + label.height / preview_twips_per_pixel + room;
}

TEST_F(ShellProcess, PreviewShowsBlackWithTheLabelsAtTheirTwipPlaces) {
  constexpr int width = 152;
  constexpr int height = 112;
  Window host_window = 0;
  const auto other = host(host_window, {"--size", "152x112"});
  auto preview = tavolin({"/P", std::to_string(host_window)});
  ASSERT_NE(attached_preview(host_window), 0u) << "no picture box in the host window";
  test_support::Pixels shown;
  const auto has_ink = [&](Ink ink) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (is_light(shown.at(x, y), ink)) return true;
    return false;
  };
  EXPECT_TRUE(eventually(
      [&] {
        shown = x_.pixels(host_window, 0, 0, width, height);
        return !shown.empty() && has_ink(Ink::White) && has_ink(Ink::Red);
      },
      at_once))
      << "the labels never showed";
  ASSERT_FALSE(shown.empty());

  int host_grey = 0;
  int not_black_outside_the_labels = 0;
  int misplaced = 0;  // light pixels outside the labels of their colour
  std::pair<int, int> first_misplaced;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* rgb = shown.at(x, y);
      const bool in_a_band = std::any_of(std::begin(preview_labels), std::end(preview_labels),
                                         [&](const PreviewLabel& label) { return in_band(label, x, y); });
      // (the labels' edges may blend to the host's grey)
      host_grey += !in_a_band && rgb[0] == 0x80 && rgb[1] == 0x80 && rgb[2] == 0x80;
      not_black_outside_the_labels += !in_a_band && (rgb[0] | rgb[1] | rgb[2]) != 0;
      for (const Ink ink : {Ink::White, Ink::Red}) {
        const bool in_a_band_of_its_ink =
            std::any_of(std::begin(preview_labels), std::end(preview_labels),
                        [&](const PreviewLabel& label) { return label.ink == ink && in_band(label, x, y); });
        if (is_light(rgb, ink) && !in_a_band_of_its_ink && misplaced++ == 0) first_misplaced = {x, y};
      }
    }
  }
  EXPECT_EQ(misplaced, 0) << "light pixels outside the labels of their colour, the first at ("
                           << first_misplaced.first << ", " << first_misplaced.second << ")";
  EXPECT_EQ(host_grey, 0) << "the host's own background shows";
  EXPECT_EQ(not_black_outside_the_labels, 0) << "the box is not black around its labels";

  // Each label's text begins at its place: light pixels of its colour in its first columns.
  for (const PreviewLabel& label : preview_labels) {
    if (!label.shows) continue;
    const int left = label.left / preview_twips_per_pixel;
    const int top = label.top / preview_twips_per_pixel;
    int light = 0;
    for (int y = top; y < std::min(height, top + label.height / preview_twips_per_pixel); ++y)
      for (int x = left; x < left + 16; ++x) light += is_light(shown.at(x, y), label.ink);
    EXPECT_GT(light, 0) << label.what << " does not begin at (" << left << ", " << top << ")";
  }
}

TEST_F(ShellProcess, PreviewSizeUsesWholeTwipsPerPixel) {
  // 192 dots per inch: 7.5 twips per pixel, taken as 8, so the box is 152 x 8 / 7.5 pixels.
  x_.set_xft_dpi(192);
  Window host_window = 0;
  const auto other = host(host_window, {"--size", "152x112"});
  auto preview = tavolin({"/P" + std::to_string(host_window)});
  const Window box = attached_preview(host_window);
  ASSERT_NE(box, 0u);
  const WindowInfo placed = x_.info(box);
  EXPECT_NEAR(placed.width, 162, 1);   // 1216 twips
  EXPECT_NEAR(placed.height, 119, 1);  // 896 twips
}

TEST_F(ShellProcess, ViewerIsRefusedWhileAPreviewRuns) {
  Window host_window = 0;
  const auto other = host(host_window);
  auto preview = tavolin({"/p", std::to_string(host_window)});
  ASSERT_NE(attached_preview(host_window), 0u);
  expect_ends_at_once_showing_nothing({"/S"});
  EXPECT_TRUE(preview->running());
}

TEST_F(ShellProcess, CloseRequestTakesTheBoxBackAndEndsThePreview) {
  Window host_window = 0;
  const auto other = host(host_window);
  auto preview = tavolin({"/P", std::to_string(host_window)});
  const Window box = attached_preview(host_window);
  ASSERT_NE(box, 0u);
  const auto forms = x_.top_level_named(caption);
  ASSERT_EQ(forms.size(), 1u);
  x_.watch_window(box);
  const auto sent = std::chrono::steady_clock::now();
  x_.send_delete_window(box);
  // The box goes back into the hidden form at once, before the process ends (when the
  // server would take it from the host window anyway, by destroying it).
  std::vector<Window> parents;
  EXPECT_TRUE(eventually(
      [&] {
        for (const Window parent : x_.parents_since_watch(box)) parents.push_back(parent);
        return !parents.empty();
      },
      within_a_tick))
      << "the box stayed in the host window";
  ASSERT_FALSE(parents.empty());
  EXPECT_EQ(parents.front(), forms.front()) << "the box was not taken back into the form (0: destroyed first)";
  const auto status = preview->wait_for_exit(within_a_tick);
  ASSERT_TRUE(status.has_value()) << "still running " << elapsed_ms(sent) << " ms after the close";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  // The host window itself is untouched.
  EXPECT_TRUE(x_.info(host_window).exists);
}

TEST_F(ShellProcess, DestroyedHostEndsThePreview) {
  Window host_window = 0;
  const auto other = host(host_window);
  auto preview = tavolin({"/P", std::to_string(host_window)});
  ASSERT_NE(attached_preview(host_window), 0u);
  other->write_line("destroy");
  ASSERT_EQ(other->read_line(5000ms), "destroyed");
  const auto status = preview->wait_for_exit(within_a_tick);
  ASSERT_TRUE(status.has_value()) << "still running after the host window went";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

TEST_F(ShellProcess, HostProgramEndingEndsThePreview) {
  Window host_window = 0;
  auto other = host(host_window);
  auto preview = tavolin({"/P", std::to_string(host_window)});
  ASSERT_NE(attached_preview(host_window), 0u);
  other->close_stdin();  // the host program ends, and the server destroys its window
  ASSERT_TRUE(other->wait_for_exit(5000ms).has_value());
  const auto status = preview->wait_for_exit(within_a_tick);
  ASSERT_TRUE(status.has_value()) << "still running after the host program ended";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

TEST_F(ShellProcess, PreviewWithoutAWindowEndsAtTheFirstTick) {
  Window gone = 0;
  {
    const auto other = host(gone);
    other->write_line("destroy");
    ASSERT_EQ(other->read_line(5000ms), "destroyed");
  }
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {"/P"}, {"/P:1234"}, {"/P", std::to_string(gone)}}) {
    const auto started = std::chrono::steady_clock::now();
    auto preview = tavolin(arguments);
    const auto status = preview->wait_for_exit(window_appears);
    ASSERT_TRUE(status.has_value()) << arguments.back() << " did not end";
    // The start-up and one 400 ms tick, with room for a slow machine.
    EXPECT_LT(elapsed_ms(started), 3000) << arguments.back();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << arguments.back();
  }
}

// --- password change ---

const std::string password_dialog = "Tavolin - Screen saver password";

class PasswordChange : public ShellProcess {
 protected:
  // The password dialog once it has the keyboard focus, else 0.
  Window focused_dialog() {
    Window found = 0;
    eventually(
        [&] {
          const auto dialogs = x_.top_level_named(password_dialog);
          if (dialogs.size() == 1 && x_.focus() == dialogs.front()) found = dialogs.front();
          return found != 0;
        },
        window_appears);
    return found;
  }

  static void xdotool(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ChildProcess tool({.arguments = argv});
    ASSERT_TRUE(tool.wait_for_exit(10000ms).has_value());
  }
  static void type(const std::string& text) { xdotool({"type", "--delay", "20", text}); }
  static void key(const std::string& name) { xdotool({"key", name}); }

  // Asks for the password as the shell's check does; types `password` (or presses Escape
  // when it is empty) and returns the probe's answer line.
  std::string verify(const std::string& mode, const std::string& password) {
    ChildProcess probe({.arguments = {PASSWORD_PROBE, mode}, .environment = environment_, .capture_output = true});
    const Window dialog = focused_dialog();
    if (dialog == 0) return "no dialog";
    const Window owner = x_.transient_for(dialog);
    dialog_owner_ = {owner, owner != 0 ? x_.name(owner) : "", owner != 0 && x_.info(owner).viewable};
    if (password.empty()) {
      key("Escape");
    } else {
      type(password);
      key("Return");
    }
    return probe.read_line(window_appears).value_or("no answer");
  }

  // The owner of the last dialog that verify() answered, as it was while the dialog showed.
  struct Owner {
    Window window = 0;
    std::string name;
    bool viewable = false;
  } dialog_owner_;
};

TEST_F(PasswordChange, NewPasswordFromTheDialogVerifies) {
  Window host_window = 0;
  const auto other = host(host_window, {"--size", "400x300"});
  auto change = tavolin({"/A", std::to_string(host_window)});
  const Window dialog = focused_dialog();
  ASSERT_NE(dialog, 0u) << "no password dialog";
  EXPECT_EQ(x_.transient_for(dialog), host_window) << "the host window does not own the dialog";
  type("yeni parola");
  key("Tab");
  type("yeni parola");
  key("Return");
  const auto status = change->wait_for_exit(at_once);
  ASSERT_TRUE(status.has_value()) << "still running after the dialog closed";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  EXPECT_TRUE(x_.top_level_named(caption).empty());

  EXPECT_EQ(verify("direct", "yeni parola"), "verified 1");
  EXPECT_EQ(verify("direct", "yeni parolam"), "verified 0");
}

TEST_F(PasswordChange, CancelledDialogEndsTheProgramAndChangesNothing) {
  auto change = tavolin({"/a"});  // no handle: the dialog has no owner
  const Window dialog = focused_dialog();
  ASSERT_NE(dialog, 0u) << "no password dialog";
  EXPECT_EQ(x_.transient_for(dialog), 0u);
  type("abc");
  key("Escape");
  const auto status = change->wait_for_exit(at_once);
  ASSERT_TRUE(status.has_value()) << "still running after the dialog closed";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  EXPECT_FALSE(fs::exists(home_ / "password"));
}

TEST_F(PasswordChange, VerifyPasswordAsksOverTheViewerWindow) {
  {
    auto change = tavolin({"/A"});
    ASSERT_NE(focused_dialog(), 0u);
    type("eski");
    key("Tab");
    type("eski");
    key("Return");
    ASSERT_TRUE(change->wait_for_exit(at_once).has_value());
  }
  EXPECT_EQ(verify("module", "eski"), "verified 1");
  // The viewer window, loaded for the check and never shown, owns the dialog.
  ASSERT_NE(dialog_owner_.window, 0u);
  EXPECT_EQ(dialog_owner_.name, caption);
  EXPECT_FALSE(dialog_owner_.viewable);
  EXPECT_EQ(verify("module", "yeni"), "verified 0");
}

}  // namespace
}  // namespace shell_test
