// The password dialogs as a user meets them, on a virtual X server: a probe program opens
// them, xdotool types into whatever window has the keyboard focus, and the store tells
// what was changed.
#include "platform/x11/password_store.h"

#include "tests/platform_files/scratch_folder.h"
#include "tests/support/x_client.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>
#include <vector>

namespace tavolin::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr char kCaption[] = "Tavolin - Screen saver password";

// A child program with its stdout read through a pipe; killed if still running at the end.
class Child {
 public:
  explicit Child(const std::vector<std::string>& argv) {
    int ends[2];
    if (::pipe(ends) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(ends[1], STDOUT_FILENO);
      ::close(ends[0]);
      ::close(ends[1]);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execvp(args[0], args.data());
      ::_exit(127);
    }
    ::close(ends[1]);
    out_ = ends[0];
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
  }

  // The exit status once ended within `timeout`.
  std::optional<int> wait(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!status_) {
      drain();
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
        break;
      }
      if (Clock::now() >= deadline) return std::nullopt;
      std::this_thread::sleep_for(20ms);
    }
    drain();
    return status_;
  }
  bool running() { return !wait(0ms); }
  const std::string& output() {
    drain();
    return output_;
  }

 private:
  void drain() {
    pollfd p{out_, POLLIN, 0};
    char chunk[512];
    while (out_ >= 0 && ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
      const ssize_t n = ::read(out_, chunk, sizeof chunk);
      if (n <= 0) break;
      output_.append(chunk, static_cast<std::size_t>(n));
    }
  }
  pid_t pid_ = -1;
  int out_ = -1;
  std::optional<int> status_;
  std::string output_;
};

std::string run(const std::vector<std::string>& argv) {
  Child child(argv);
  child.wait(20s);
  std::string out = child.output();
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
  std::unique_ptr<Child> open(const std::string& mode, bool owned = false) {
    std::vector<std::string> argv{PASSWORD_DIALOG_PROBE, mode};
    if (owned) argv.emplace_back("owned");
    auto probe = std::make_unique<Child>(argv);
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

  static void type(const std::string& text) { run({"xdotool", "type", "--delay", "20", text}); }
  static void key(const std::string& name) { run({"xdotool", "key", name}); }

  // The answer line the probe printed ("changed N" / "verified N") once it ended.
  static std::string answer(Child& probe) {
    const std::optional<int> status = probe.wait(20s);
    EXPECT_TRUE(status.has_value()) << "the dialog did not close";
    const std::string& out = probe.output();
    const auto line = out.rfind('\n', out.size() - 2);
    std::string last = line == std::string::npos ? out : out.substr(line + 1);
    if (!last.empty() && last.back() == '\n') last.pop_back();
    return last;
  }

  // The dialog stays open (a refused entry) for a moment after the last key.
  static void expect_still_open(Child& probe) {
    std::this_thread::sleep_for(700ms);
    EXPECT_TRUE(probe.running()) << "the dialog closed on a refused entry";
  }

  std::string dialog_;
};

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
  const std::string owner_line = probe->output().substr(0, probe->output().find('\n'));
  ASSERT_TRUE(owner_line.starts_with("owner ")) << owner_line;
  const unsigned long owner = std::stoul(owner_line.substr(6));
  const std::string transient = run({"xprop", "-id", dialog_, "WM_TRANSIENT_FOR"});
  char expected[64];
  std::snprintf(expected, sizeof expected, "0x%lx", owner);
  EXPECT_NE(transient.find(expected), std::string::npos) << transient;
  key("Escape");
  EXPECT_EQ(answer(*probe), kCancelled);
}

TEST_F(PasswordDialog, CheckWithoutAPasswordPassesWithoutAsking) {
  Child probe({PASSWORD_DIALOG_PROBE, "verify"});
  ASSERT_TRUE(probe.wait(20s).has_value());
  EXPECT_EQ(probe.output(), "verified 1\n");
}

}  // namespace
}  // namespace tavolin::test
