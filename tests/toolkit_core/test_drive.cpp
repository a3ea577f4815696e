// Makes the test's drive C and scratch folder before the tests run (at start-up, so the
// layer sees TAVOLIN_DRIVE_C on its first use) and removes them at the end.
#include "test_drive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

namespace toolkit_test {
namespace {

class TestFolders {
 public:
  TestFolders() {
    std::string pattern = (std::filesystem::temp_directory_path() / "toolkit_core.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    std::filesystem::create_directory(root_ / "drive_c");
    std::filesystem::create_directory(root_ / "scratch");
    std::filesystem::permissions(root_ / "drive_c", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    setenv("TAVOLIN_DRIVE_C", (root_ / "drive_c").c_str(), 1);
  }
  ~TestFolders() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

const TestFolders& folders() {
  static const TestFolders made;
  return made;
}

// Made before main runs.
[[maybe_unused]] const TestFolders& made_at_start = folders();

}  // namespace

std::filesystem::path drive_c() { return folders().root() / "drive_c"; }
std::filesystem::path scratch_folder() { return folders().root() / "scratch"; }

}  // namespace toolkit_test
