// `tavolin /S` where the world is unkind: its X server killed under it, a file-size limit,
// a FIFO where the temporary bitmap goes in a folder it cannot write, and two savers started
// at the same moment.
//   viewer_hostile_process_test <path of tavolin> [gtest flags]
#include <gtest/gtest.h>  // before the X headers, whose macros clash with its names

#include "viewer_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using viewer_process::Clock;
using viewer_process::kCaption;
using viewer_process::MeanDifference;
using viewer_process::Program;
using viewer_process::Screenshot;
using viewer_process::StartOptions;
using viewer_process::WaitForShot;
using viewer_process::WaitUntilReady;
using viewer_process::XConnection;

std::string g_program;

// Where the banner of the 2048 panorama sits on a 1024 x 768 screen.
constexpr int kBannerLeft = 207;
constexpr int kBannerTop = 344;

// A virtual X server of the test's own (Xvfb, 1024 x 768, no access control), which a test
// may kill or let programs of another user reach.
class OwnXServer {
 public:
  OwnXServer() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ == 0) {
      dup2(ends[1], 3);  // the copy is inherited; Xvfb writes its display number there
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "+extension",
             "GLX", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ends[1]);
    std::string number;
    pollfd wait_for{ends[0], POLLIN, 0};
    char c = 0;
    while (poll(&wait_for, 1, 30000) > 0 && read(ends[0], &c, 1) == 1 && c != '\n') number += c;
    close(ends[0]);
    if (number.empty()) {
      Kill();
      throw std::runtime_error("Xvfb did not start");
    }
    name_ = ":" + number;
  }
  ~OwnXServer() { Kill(); }
  OwnXServer(const OwnXServer&) = delete;
  OwnXServer& operator=(const OwnXServer&) = delete;

  const std::string& Name() const { return name_; }
  std::vector<std::string> Environment() const { return {"DISPLAY=" + name_, "XAUTHORITY=", "LIBGL_ALWAYS_SOFTWARE=1"}; }

  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

std::string ContentsOf(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Everything below `folder`, for a message.
std::string Listing(const fs::path& folder) {
  std::string names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) names += entry.path().string() + " ";
  return names;
}

// A scratch folder that other users may pass through, removed with all it holds.
class HostileProcess : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "viewer-hostile.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    scratch_ = pattern;
    fs::permissions(scratch_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  }
  void TearDown() override {
    for (const auto& entry : fs::recursive_directory_iterator(scratch_)) {
      if (entry.is_directory() && !entry.is_symlink()) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
    }
    fs::remove_all(scratch_);
  }

  // A new folder in the scratch folder, mode 0700.
  fs::path Folder(const std::string& name) {
    const fs::path folder = scratch_ / name;
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all);
    return folder;
  }

  fs::path scratch_;
};

// --- the X server goes away ---

struct ServerLoss {
  const char* name;
  bool while_animating;  // else as soon as its window exists, while it loads
};

void PrintTo(const ServerLoss& loss, std::ostream* out) { *out << loss.name; }

class ServerLost : public HostileProcess, public testing::WithParamInterface<ServerLoss> {};

// The saver ends at once, says why, exits with a failure status of its own (no signal, no
// sanitizer report) and leaves nothing on drive C:.
TEST_P(ServerLost, EndsAtOnceWithAMessageAndLeavesNothing) {
  OwnXServer server;
  const fs::path error_file = scratch_ / "stderr.txt";
  StartOptions options;
  options.environment = server.Environment();
  options.stderr_path = error_file.string();
  Program saver(g_program, "/S", options);
  {
    XConnection x(server.Name().c_str());
    if (GetParam().while_animating) {
      const auto ready = WaitUntilReady(x, kBannerLeft, kBannerTop);
      ASSERT_TRUE(ready.has_value()) << "no first frame";
      ASSERT_TRUE(WaitForShot(x, 60s, [&](const Screenshot& shot) {
                    return MeanDifference(ready->shot, shot, 0, 0, shot.width, shot.height) > 1.0;
                  }).has_value())
          << "the idle script did not start";
    } else {
      const auto deadline = Clock::now() + 30s;
      while (x.TopLevelWindows(kCaption).empty() && Clock::now() < deadline) std::this_thread::sleep_for(2ms);
      ASSERT_FALSE(x.TopLevelWindows(kCaption).empty()) << "no window was made";
    }
  }  // the test's own connection goes first, so that only the saver meets the loss
  server.Kill();

  const auto status = saver.WaitForExit(5s);
  ASSERT_TRUE(status.has_value()) << "still running 5 s after the server went";
  EXPECT_NE(*status, 0);
  EXPECT_LT(*status, 128) << "ended by signal " << *status - 128;
  const std::string errors = ContentsOf(error_file);
  EXPECT_NE(errors.find("lost the connection to the X display"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
  EXPECT_TRUE(fs::is_empty(saver.DriveC())) << Listing(saver.DriveC());
}

INSTANTIATE_TEST_SUITE_P(Moments, ServerLost,
                         testing::Values(ServerLoss{"WhileItAnimates", true}, ServerLoss{"WhileItLoads", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- a file-size limit ---

// 1 MB is far below the 12 MB bitmap: the save fails as on a full disk, the texture stays
// empty, the banner shows, and the half-written file and its folder go.
TEST_F(HostileProcess, FileSizeLimitLeavesTheSaverRunningWithItsBanner) {
  StartOptions options;
  options.file_size_limit = 1024 * 1024;
  Program saver(g_program, "/S", options);
  XConnection x;
  const auto ready = WaitUntilReady(x, kBannerLeft, kBannerTop);
  ASSERT_TRUE(ready.has_value()) << "no first frame with the banner; ended with "
                                 << saver.WaitForExit(0ms).value_or(-1);
  EXPECT_TRUE(saver.Running());
  EXPECT_TRUE(fs::is_empty(saver.DriveC())) << Listing(saver.DriveC());
}

// --- opens that would wait ---

// A FIFO at the bitmap's path, in a folder the saver may not write, so that it cannot delete
// the FIFO first: the saver must not wait for a writer or reader that never comes. Run as
// another user when the test runs as root, for whom permissions do not bind.
TEST_F(HostileProcess, FifoAtTheBitmapPathDoesNotHoldUpTheStart) {
  const bool as_root = geteuid() == 0;
  constexpr unsigned kNobody = 65534;
  const fs::path drive_c = Folder("drive_c");
  const fs::path morvisk = drive_c / "morvisk";
  const fs::path home = Folder("home");
  const fs::path locks = Folder("locks");
  fs::create_directory(morvisk);
  const fs::path fifo = morvisk / "vestrano.com";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  if (as_root) {
    for (const fs::path& path : {drive_c, morvisk, fifo, home, locks}) ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
  }
  fs::permissions(morvisk, fs::perms::owner_read | fs::perms::owner_exec);
  if (!as_root && access(morvisk.c_str(), W_OK) == 0) GTEST_SKIP() << "the folder stays writable for this user";

  OwnXServer server;  // reachable by the other user, unlike the test's own display
  StartOptions options;
  options.environment = server.Environment();
  options.environment.insert(options.environment.end(), {"HOME=" + home.string(), "TAVOLIN_LOCK_DIR=" + locks.string()});
  options.drive_c = drive_c.string();
  if (as_root) options.user = kNobody;
  Program saver(g_program, "/S", options);
  XConnection x(server.Name().c_str());
  const auto ready = WaitUntilReady(x, kBannerLeft, kBannerTop);
  ASSERT_TRUE(ready.has_value()) << "no window with its first frame; "
                                 << (saver.Running() ? "still running" : "ended");
  EXPECT_TRUE(saver.Running());
  EXPECT_TRUE(fs::is_fifo(fifo)) << "the FIFO is left as it was";
}

// --- two savers at once ---

// Two savers started together, round after round, on one drive C:: exactly one shows, and
// its first frame is the one a lone saver shows (the whole panorama).
TEST_F(HostileProcess, TwoSaversStartedTogetherShowOneWithTheWholePanorama) {
  constexpr int kRounds = 8;
  const fs::path drive_c = Folder("drive_c");
  StartOptions options;
  options.environment = {"TAVOLIN_LOCK_DIR=" + Folder("locks").string()};
  options.drive_c = drive_c.string();
  XConnection x;
  const auto end_saver = [&](Program& saver) {
    ASSERT_TRUE(viewer_process::Xdotool("key F10"));
    EXPECT_EQ(saver.WaitForExit(10s), 0);
    const auto deadline = Clock::now() + 10s;
    while (!x.TopLevelWindows(kCaption).empty() && Clock::now() < deadline) std::this_thread::sleep_for(20ms);
  };

  Screenshot lone;
  {
    Program saver(g_program, "/S", options);
    const auto ready = WaitUntilReady(x, kBannerLeft, kBannerTop);
    ASSERT_TRUE(ready.has_value()) << "a lone saver showed no first frame";
    lone = ready->shot;
    end_saver(saver);
  }

  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    auto first = std::make_unique<Program>(g_program, "/S", options);
    auto second = std::make_unique<Program>(g_program, "/S", options);
    // The one that finds the other's window ends by itself.
    const auto deadline = Clock::now() + 60s;
    while (first->Running() && second->Running() && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
    ASSERT_NE(first->Running(), second->Running()) << "two savers ran at once";
    auto& saver = first->Running() ? first : second;
    auto& refused = first->Running() ? second : first;
    EXPECT_EQ(refused->WaitForExit(0ms), 0);

    // The lone saver's first frame above the banner (which may have gone from either by the
    // time a frame is still), neither white nor partly black.
    ASSERT_TRUE(x.WaitForWindow(kCaption, 60s).has_value()) << "no window";
    EXPECT_TRUE(WaitForShot(x, 60s, [&](const Screenshot& shot) {
                  return MeanDifference(lone, shot, 0, 0, lone.width, kBannerTop) < 1.0;
                }).has_value())
        << "the first frame differs from a lone saver's";
    EXPECT_EQ(x.TopLevelWindows(kCaption).size(), 1u);
    end_saver(*saver);
    EXPECT_TRUE(fs::is_empty(drive_c)) << Listing(drive_c);
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <tavolin>\n", argv[0]);
    return 2;
  }
  g_program = argv[1];
  return RUN_ALL_TESTS();
}
