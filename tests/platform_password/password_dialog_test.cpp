// The password dialogs as a user meets them, on a virtual X server: a probe program opens
// them, xdotool types into whatever window has the keyboard focus, and the store tells
// what was changed.
#include "platform/x11/password_store.h"

#include "tests/platform_files/scratch_folder.h"
#include "tests/support/child_process.h"
#include "tests/support/keyboard_layout.h"
#include "tests/support/x_client.h"

#include <X11/Xlib.h>
#include <crypt.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tavolin::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr char kCaption[] = "Tavolin - Screen saver password";

using test_support::ChildProcess;

// Runs a program to its end (20 s at most); its output without the trailing line feed.
std::string run(const std::vector<std::string>& argv) {
  ChildProcess child({.arguments = argv, .capture_output = true});
  std::string out = child.read_output(20s);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

class PasswordDialog : public ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    environment_.set("TAVOLIN_PASSWORD_FILE", base_ + "/password");
  }

  // Starts the probe and waits until its dialog has the keyboard focus.
  std::unique_ptr<ChildProcess> open(const std::string& mode, bool owned = false) {
    std::vector<std::string> argv{PASSWORD_DIALOG_PROBE, mode};
    if (owned) argv.emplace_back("owned");
    auto probe = std::make_unique<ChildProcess>(test_support::ChildOptions{.arguments = argv, .capture_output = true});
    const auto deadline = Clock::now() + 20s;
    while (Clock::now() < deadline && probe->running()) {
      dialog_ = run({"xdotool", "search", "--name", std::string("^") + kCaption + "$"});
      if (!dialog_.empty() && dialog_.find('\n') == std::string::npos && run({"xdotool", "getwindowfocus"}) == dialog_)
        return probe;
      std::this_thread::sleep_for(50ms);
    }
    ADD_FAILURE() << "the dialog did not take the keyboard focus";
    return probe;
  }

  static void type(const std::string& text, int delay_ms = 20) {
    run({"xdotool", "type", "--delay", std::to_string(delay_ms), text});
  }
  static void key(const std::string& name) { run({"xdotool", "key", name}); }

  // The answer line the probe printed ("changed N" / "verified N") once it ended. The probe
  // ends with 0 unless it crashed or, under the sanitizers, leaked.
  static std::string answer(ChildProcess& probe) {
    const std::optional<int> status = probe.wait_for_exit(20s);
    EXPECT_TRUE(status.has_value()) << "the dialog did not close";
    EXPECT_EQ(status.value_or(0), 0) << "the probe failed (wait status)";
    const std::string out = probe.read_output(5s);
    const auto line = out.rfind('\n', out.size() - 2);
    std::string last = line == std::string::npos ? out : out.substr(line + 1);
    if (!last.empty() && last.back() == '\n') last.pop_back();
    return last;
  }

  // The dialog stays open (a refused entry) for a moment after the last key.
  static void expect_still_open(ChildProcess& probe) {
    std::this_thread::sleep_for(700ms);
    EXPECT_TRUE(probe.running()) << "the dialog closed on a refused entry";
  }

  // Whether the dialog shows a warning: pixels of its dark red text on the grey face.
  bool shows_warning() const {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    // a dialog gone already is no failure of the whole program: an X error only says "no"
    const auto previous_handler = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    test_support::Pixels shown;
    XWindowAttributes attributes{};
    const Window window = std::stoul(dialog_);
    if (XGetWindowAttributes(display, window, &attributes) != 0)
      shown = test_support::read_pixels(display, window, 0, 0, attributes.width, attributes.height);
    XSync(display, False);
    XSetErrorHandler(previous_handler);
    XCloseDisplay(display);
    for (std::size_t i = 0; i + 2 < shown.rgb.size(); i += 3)
      if (shown.rgb[i] > 120 && shown.rgb[i + 1] < 80 && shown.rgb[i + 2] < 80) return true;
    return false;
  }

  std::string dialog_;
};

// A passphrase of `length` bytes that differs from every shorter one of the series.
std::string passphrase(std::size_t length) {
  std::string phrase;
  for (std::size_t i = 0; i < length; ++i) phrase += "abcdefghijklmnopqrstuvwxyz0123456789"[i % 36];
  return phrase;
}

const std::string kCancelled = "changed " + std::to_string(ERROR_CANCELLED);

TEST_F(PasswordDialog, NewPasswordIsSetThenVerifiedAndAWrongOneRefused) {
  ASSERT_FALSE(x11::password_is_set());
  {
    auto probe = open("change");
    type("first pass");
    key("Tab");
    type("first pass");
    key("Return");
    EXPECT_EQ(answer(*probe), "changed 0");
  }
  EXPECT_TRUE(x11::password_matches("first pass"));
  EXPECT_EQ(read_host_file(base_ + "/password").find("first"), std::string::npos);
  {
    auto probe = open("verify");
    type("first pass");
    key("Return");
    EXPECT_EQ(answer(*probe), "verified 1");
  }
  {
    auto probe = open("verify");
    type("first past");
    key("Return");
    EXPECT_EQ(answer(*probe), "verified 0");
  }
  {
    auto probe = open("verify");
    type("first pass");
    key("Escape");
    EXPECT_EQ(answer(*probe), "verified 0") << "a cancelled check does not pass";
  }
}

// Keys of other layouts, pressed by X key code: the store keeps exactly the text typed,
// every letter, dead-key composition and correction included.
struct TypedElsewhere {
  const char* layout;
  const char* keys;
  const char* typed;     // UTF-8
  const char* residue;   // what a layer that dropped the other letters would have kept
};

const TypedElsewhere kTypedElsewhere[] = {
    {"tr", "34 35 47 31 59 60 38 10", "ğüşıöça1", "a1"},
    {"tr", "50+48 50+34 50+31 48", "İĞIi", "Ii"},
    {"tr", "34 35 22 10", "ğ1", "1"},  // Backspace (22) takes back the whole ü
    {"fr", "34 26 50+34 30 10", "êü&", "&"},
    {"de", "21 26 20", "éß", ""},
};

TEST_F(PasswordDialog, PasswordTypedOnOtherLayoutsIsStoredExactly) {
  for (const TypedElsewhere& c : kTypedElsewhere) {
    SCOPED_TRACE(std::string(c.layout) + " " + c.keys);
    ASSERT_TRUE(x11::set_password(""));
    const test_support::KeyboardLayout layout(c.layout);
    auto probe = open("change");
    ASSERT_TRUE(test_support::press_keys(c.keys));
    key("Tab");
    ASSERT_TRUE(test_support::press_keys(c.keys));
    key("Return");
    EXPECT_EQ(answer(*probe), "changed 0");
    std::string hash = read_host_file(base_ + "/password");
    while (!hash.empty() && hash.back() == '\n') hash.pop_back();
    ASSERT_FALSE(hash.empty());
    const char* const typed_hash = crypt(c.typed, hash.c_str());
    ASSERT_NE(typed_hash, nullptr);
    EXPECT_EQ(std::string(typed_hash), hash) << "the stored hash is not the one of what was typed";
    const char* const residue_hash = crypt(c.residue, hash.c_str());
    EXPECT_TRUE(residue_hash == nullptr || std::string(residue_hash) != hash);
  }
}

TEST_F(PasswordDialog, WrongOldPasswordIsRefusedAndTheRetryWorks) {
  ASSERT_TRUE(x11::set_password("old secret"));
  auto probe = open("change");
  type("not it");
  key("Tab");
  type("newer");
  key("Tab");
  type("newer");
  key("Return");
  expect_still_open(*probe);
  EXPECT_TRUE(x11::password_matches("old secret"));

  // The old-password field is empty again and has the focus; the new ones were cleared too.
  type("old secret");
  key("Return");
  type("newer");
  key("Return");
  type("newer");
  key("Return");
  EXPECT_EQ(answer(*probe), "changed 0");
  EXPECT_TRUE(x11::password_matches("newer"));
  EXPECT_FALSE(x11::password_matches("old secret"));
}

TEST_F(PasswordDialog, MismatchedConfirmationIsRefused) {
  auto probe = open("change");
  type("abc");
  key("Tab");
  type("abd");
  key("Return");
  expect_still_open(*probe);
  EXPECT_FALSE(x11::password_is_set());
  key("Escape");
  EXPECT_EQ(answer(*probe), kCancelled);
  EXPECT_FALSE(x11::password_is_set());
}

TEST_F(PasswordDialog, TypingIsCorrectedWithBackspace) {
  auto probe = open("change");
  type("abcx");
  key("BackSpace");
  key("Tab");
  type("abc");
  key("Return");
  EXPECT_EQ(answer(*probe), "changed 0");
  EXPECT_TRUE(x11::password_matches("abc"));
}

TEST_F(PasswordDialog, CancelLeavesThePasswordAsItWas) {
  ASSERT_TRUE(x11::set_password("keep"));
  auto probe = open("change");
  type("keep");
  key("Tab");
  type("other");
  key("Escape");
  EXPECT_EQ(answer(*probe), kCancelled);
  EXPECT_TRUE(x11::password_matches("keep"));
}

TEST_F(PasswordDialog, WindowCloseRequestCancels) {
  auto probe = open("change");
  type("abc");
  key("Tab");
  type("abc");
  test_support::send_close_request(std::stoul(dialog_));
  EXPECT_EQ(answer(*probe), kCancelled);
  EXPECT_FALSE(x11::password_is_set());
}

TEST_F(PasswordDialog, DialogIsOwnedByItsOwnersWindow) {
  auto probe = open("change", true);
  const std::string owner_line = probe->read_line(5s).value_or("");
  ASSERT_TRUE(owner_line.starts_with("owner ")) << owner_line;
  const unsigned long owner = std::stoul(owner_line.substr(6));
  const std::string transient = run({"xprop", "-id", dialog_, "WM_TRANSIENT_FOR"});
  char expected[64];
  std::snprintf(expected, sizeof expected, "0x%lx", owner);
  EXPECT_NE(transient.find(expected), std::string::npos) << transient;
  key("Escape");
  EXPECT_EQ(answer(*probe), kCancelled);
}

// Typed twice into the change dialog: kept whole up to what the store keeps, refused with a
// warning past it; never cut short.
struct LongEntry {
  const char* name;
  std::size_t length;
  bool kept;
};

void PrintTo(const LongEntry& c, std::ostream* out) { *out << c.name; }

class LongPassphrase : public PasswordDialog, public ::testing::WithParamInterface<LongEntry> {};

TEST_P(LongPassphrase, IsKeptWholeOrRefusedVisibly) {
  const std::string phrase = passphrase(GetParam().length);
  auto probe = open("change");
  type(phrase, 4);
  key("Tab");
  type(phrase, 4);
  key("Return");
  if (GetParam().kept) {
    EXPECT_EQ(answer(*probe), "changed 0");
    EXPECT_TRUE(x11::password_matches(phrase));
    EXPECT_FALSE(x11::password_matches(phrase.substr(0, 127)));
    EXPECT_FALSE(x11::password_matches(phrase.substr(0, phrase.size() - 1)));
  } else {
    expect_still_open(*probe);
    EXPECT_TRUE(shows_warning());
    EXPECT_FALSE(x11::password_is_set());
    key("Escape");
    EXPECT_EQ(answer(*probe), kCancelled);
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongPassphrase,
                         ::testing::Values(LongEntry{"past_127", 128, true},
                                           LongEntry{"at_the_limit", x11::kMaxPasswordBytes, true},
                                           LongEntry{"past_the_limit", x11::kMaxPasswordBytes + 1, false}),
                         [](const ::testing::TestParamInfo<LongEntry>& info) { return info.param.name; });

TEST_F(PasswordDialog, LongPassphraseIsCheckedWhole) {
  const std::string phrase = passphrase(200);
  ASSERT_TRUE(x11::set_password(phrase));
  {
    auto probe = open("verify");
    type(phrase, 4);
    key("Return");
    EXPECT_EQ(answer(*probe), "verified 1");
  }
  {
    auto probe = open("verify");
    type(phrase.substr(0, 150) + "-" + phrase.substr(151), 4);
    key("Return");
    EXPECT_EQ(answer(*probe), "verified 0");
  }
}

TEST_F(PasswordDialog, CheckWithALinkToNothingAsksAndMatchesNothing) {
  ASSERT_EQ(::symlink((base_ + "/nowhere").c_str(), (base_ + "/password").c_str()), 0);
  auto probe = open("verify");
  key("Return");
  EXPECT_EQ(answer(*probe), "verified 0");
}

TEST_F(PasswordDialog, CheckWithoutAPasswordPassesWithoutAsking) {
  ChildProcess probe({.arguments = {PASSWORD_DIALOG_PROBE, "verify"}, .capture_output = true});
  EXPECT_EQ(probe.wait_for_exit(20s), std::optional<int>(0));
  EXPECT_EQ(probe.read_output(5s), "verified 1\n");
}

}  // namespace
}  // namespace tavolin::test
