// Entry of the in-process viewer tests: a drive C: of their own (a fresh private folder,
// shared with the death tests' child processes, removed by the process that made it), and
// death tests that run in a fresh process of this binary rather than a fork of it. The
// process ends as the program does, at once (ExitProcess): Form1 is never destroyed.
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  GTEST_FLAG_SET(death_test_style, "threadsafe");

  std::string made_drive;
  if (std::getenv("TAVOLIN_DRIVE_C") == nullptr) {
    std::string pattern = (std::filesystem::temp_directory_path() / "viewer-drive-c.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 2;
    made_drive = pattern;
    setenv("TAVOLIN_DRIVE_C", made_drive.c_str(), 1);
  }
  const int result = RUN_ALL_TESTS();
  if (!made_drive.empty()) std::filesystem::remove_all(made_drive);
  ExitProcess(static_cast<UINT>(result));
}
