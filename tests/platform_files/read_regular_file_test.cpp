// The layer's bounded read of a regular file where the callers' tests do not reach it: a
// file that holds more than the size it reports (as one still growing while it is read; here
// a file of /proc, which reports none) is read whole up to the limit and refused past it.
#include "platform/x11/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace tavolin::test {
namespace {

constexpr const char* kUnsizedFile = "/proc/self/cmdline";

std::string contents_of(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ReadRegularFile, FileHoldingMoreThanItReportsIsReadUpToTheLimit) {
  struct stat info{};
  ASSERT_EQ(::stat(kUnsizedFile, &info), 0);
  ASSERT_TRUE(S_ISREG(info.st_mode));
  ASSERT_EQ(info.st_size, 0) << "the file must report less than it holds";
  const std::string contents = contents_of(kUnsizedFile);
  ASSERT_GT(contents.size(), 8u);

  const struct {
    const char* name;
    std::size_t limit;
    bool read;
  } cases[] = {
      {"far within the limit", std::size_t{1} << 20, true},
      {"exactly at the limit", contents.size(), true},
      {"one byte past the limit", contents.size() - 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::string> text = x11::read_regular_file(kUnsizedFile, c.limit);
    if (c.read) {
      EXPECT_EQ(text, contents);
    } else {
      EXPECT_EQ(text, std::nullopt);
    }
  }
}

}  // namespace
}  // namespace tavolin::test
