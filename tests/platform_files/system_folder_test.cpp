// The system folder and the per-user folders' defaults: Windows' buffer-size answers of
// GetSystemDirectoryA, the folder made on first use, the XDG and home fallbacks.
#include "scratch_folder.h"

#include <cstring>

namespace tavolin::test {
namespace {

using SystemFolder = ScratchFolder;

// With room for the text and its NUL, the answer is the length without the NUL; otherwise it is
// the size needed with it. For example, "/tmp/tavolin-p3-XXXXXX/system" is 29 characters, so a
// buffer of 29 gets 30 and a buffer of 30 gets 29.
TEST_F(SystemFolder, AnswersLengthWhenItFitsAndNeededSizeWhenNot) {
  const std::string expected = base_ + "/system";
  const auto length = static_cast<UINT>(expected.size());

  EXPECT_EQ(GetSystemDirectoryA(nullptr, 0), length + 1);

  std::string buffer(length + 8, '#');
  EXPECT_EQ(GetSystemDirectoryA(buffer.data(), length), length + 1) << "no room for the NUL";
  // All length + 8 bytes, the spare ones included, still hold '#'.
  EXPECT_EQ(buffer, std::string(length + 8, '#')) << "nothing written when it does not fit";

  EXPECT_EQ(GetSystemDirectoryA(buffer.data(), length + 1), length);
  EXPECT_EQ(std::string(buffer.c_str()), expected);
  // The byte after the NUL is untouched, so exactly length + 1 bytes were written.
  EXPECT_EQ(buffer[length + 1], '#');

  // The installing routine's buffer of 145 characters.
  char routine[145] = {};
  EXPECT_EQ(GetSystemDirectoryA(routine, 145), length);
  EXPECT_EQ(std::string(routine), expected);
}

TEST_F(SystemFolder, IsMadeForTheUserAloneOnFirstUse) {
  // The trailing slash is dropped from the answer, and the missing parents are made on the way.
  environment_.set("TAVOLIN_SYSTEM_DIR", base_ + "/deep/er/system/");
  char buffer[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryA(buffer, MAX_PATH);
  EXPECT_EQ(std::string(buffer, length), base_ + "/deep/er/system");
  EXPECT_EQ(mode_of(base_ + "/deep/er/system"), 0700u);
  // The parents made along the way get 0700 too, not only the last folder.
  EXPECT_EQ(mode_of(base_ + "/deep"), 0700u);
}

TEST_F(SystemFolder, FallsBackToXdgDataHomeThenHome) {
  environment_.set("TAVOLIN_SYSTEM_DIR", std::nullopt);
  environment_.set("XDG_DATA_HOME", base_ + "/data");
  environment_.set("HOME", base_ + "/home");
  char buffer[MAX_PATH] = {};
  UINT length = GetSystemDirectoryA(buffer, MAX_PATH);
  EXPECT_EQ(std::string(buffer, length), base_ + "/data/tavolin/system");

  // An empty or relative XDG_DATA_HOME is passed over for HOME's .local/share.
  for (const char* ignored : {"", "relative/data"}) {
    environment_.set("XDG_DATA_HOME", std::string(ignored));
    length = GetSystemDirectoryA(buffer, MAX_PATH);
    EXPECT_EQ(std::string(buffer, length), base_ + "/home/.local/share/tavolin/system");
  }
  EXPECT_EQ(mode_of(base_ + "/home/.local/share/tavolin/system"), 0700u);
}

TEST_F(SystemFolder, DriveFolderFallsBackToXdgStateHomeThenHome) {
  environment_.set("TAVOLIN_DRIVE_C", std::nullopt);
  environment_.set("XDG_STATE_HOME", base_ + "/state-home");
  environment_.set("HOME", base_ + "/home");
  // The first use of drive C: builds tavolin/drive_c under XDG_STATE_HOME.
  ASSERT_TRUE(CreateDirectoryA("C:\\one", nullptr));
  EXPECT_TRUE(exists(base_ + "/state-home/tavolin/drive_c/one"));
  // With XDG_STATE_HOME gone, the next call goes to HOME/.local/state, so the location is looked
  // up again on each call.
  environment_.set("XDG_STATE_HOME", std::nullopt);
  ASSERT_TRUE(CreateDirectoryA("C:\\two", nullptr));
  EXPECT_TRUE(exists(base_ + "/home/.local/state/tavolin/drive_c/two"));
  EXPECT_EQ(mode_of(base_ + "/home/.local/state/tavolin/drive_c"), 0700u);
}

}  // namespace
}  // namespace tavolin::test
