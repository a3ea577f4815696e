// The toolkit's file statements on kernel32, on a folder of the test's own on drive C: of
// the Wine prefix: the run-time error each Windows failure becomes, the binary file, and a
// saved bitmap read back.
#include "toolkit/file_statements.h"
#include "toolkit/picture.h"
#include "toolkit/runtime_error.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;
using toolkit::BinaryFile;

// Runs the statement and returns the number of the toolkit::RuntimeError it throws, or 0 if it
// finishes without throwing; any other exception type passes through to GoogleTest.
int error_number_of(const std::function<void()>& statement) {
  try {
    statement();
  } catch (const toolkit::RuntimeError& e) {
    return e.number();
  }
  return 0;
}

// Each test gets a folder of its own that is created empty in SetUp and removed in TearDown.
class FileStatements : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps two test programs running at once out of each other's folder, and
    // remove_all first clears anything a killed earlier run with the same id left behind.
    base_ = "C:\\tavolin_wine_" + std::to_string(GetCurrentProcessId());
    fs::remove_all(base_);
    fs::create_directory(base_);
  }
  void TearDown() override { fs::remove_all(base_); }

  // A Windows path inside the test's folder.
  std::string at(const std::string& relative) const { return base_ + "\\" + relative; }
  static void write_file(const std::string& path, const std::string& contents) {
    std::ofstream(path, std::ios::binary) << contents;
  }
  // A file that cannot be opened reads back as an empty string, because the stream's iterator
  // starts at end.
  static std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::string base_;
};

// The expected numbers follow the case texts: 53 for a missing file, 76 for a missing folder on
// the path, 75 where the target already stands or a folder still holds files, and 52 for a
// BinaryFile never opened.
TEST_F(FileStatements, EachFailureRaisesItsRunTimeError) {
  fs::create_directory(at("full"));
  write_file(at("full\\file.txt"), "x");
  fs::create_directory(at("empty"));
  const struct {
    const char* what;
    std::function<void()> statement;
    int number;
  } cases[] = {
      {"Kill of a missing file", [&] { toolkit::Kill(at("nothing.txt")); }, 53},
      {"Kill in a missing folder", [&] { toolkit::Kill(at("nowhere\\file.txt")); }, 76},
      {"MkDir of a standing folder", [&] { toolkit::MkDir(at("full")); }, 75},
      {"MkDir in a missing folder", [&] { toolkit::MkDir(at("nowhere\\new")); }, 76},
      {"RmDir of a missing folder", [&] { toolkit::RmDir(at("nowhere")); }, 76},
      {"RmDir of a folder with files", [&] { toolkit::RmDir(at("full")); }, 75},
      {"FileCopy of a missing file", [&] { toolkit::FileCopy(at("nothing"), at("copy")); }, 53},
      {"FileCopy into a missing folder", [&] { toolkit::FileCopy(at("full\\file.txt"), at("nowhere\\copy")); }, 76},
      {"FileCopy onto a folder", [&] { toolkit::FileCopy(at("full\\file.txt"), at("empty")); }, 75},
      {"Open in a missing folder", [&] { BinaryFile::Open(at("nowhere\\file.bin")); }, 76},
      {"SavePicture into a missing folder",
       [&] { toolkit::SavePicture({1, 1, {1, 2, 3}, {}}, at("nowhere\\picture.bmp")); }, 76},
      {"reading a file that is not open", [] { BinaryFile file; std::uint32_t v; file.Get(v); }, 52},
      {"the length of a file that is not open", [] { BinaryFile().Length(); }, 52},
  };
  // EXPECT rather than ASSERT, so every case runs and a failing one is named by its text.
  for (const auto& c : cases) {
    EXPECT_EQ(error_number_of(c.statement), c.number) << c.what;
  }
  // The failed RmDir and FileCopy must leave the file and the empty folder as they were.
  EXPECT_EQ(read_file(at("full\\file.txt")), "x");
  EXPECT_TRUE(fs::is_directory(at("empty")));
}

TEST_F(FileStatements, FolderAndFileRoundTrip) {
  toolkit::MkDir(at("morvisk"));
  {
    // The braces end each BinaryFile before the same path is opened again.
    BinaryFile file = BinaryFile::Open(at("morvisk\\vestrano.com"));
    file.Put(std::uint32_t{0x11223344});
    file.PutBytes(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("tail"), 4));
    // 4 bytes from the uint32 plus 4 bytes of "tail" give 8.
    EXPECT_EQ(file.Length(), 8u);
  }
  {
    BinaryFile file = BinaryFile::Open(at("morvisk\\vestrano.com"));
    std::uint32_t first = 0;
    file.Get(first);
    EXPECT_EQ(first, 0x11223344u);
    // Starting from all ones shows that the 4 bytes past the end become 0 rather than staying as
    // they were; 't','a','i','l' (0x74, 0x61, 0x69, 0x6C) fill the low half in little-endian
    // order.
    std::uint64_t past_the_end = ~std::uint64_t{0};
    file.Get(past_the_end);  // 4 bytes held, 4 past the end read as 0
    EXPECT_EQ(past_the_end, 0x6C696174u);
  }
  toolkit::FileCopy(at("morvisk\\vestrano.com"), at("copy.bin"));
  EXPECT_EQ(read_file(at("copy.bin")).size(), 8u);
  // Kill must come before RmDir, since RmDir of a folder that still holds a file raises 75.
  toolkit::Kill(at("morvisk\\vestrano.com"));
  toolkit::RmDir(at("morvisk"));
  EXPECT_FALSE(fs::exists(at("morvisk")));
}

TEST_F(FileStatements, SavedBitmapIsTheBytesOfItsPicture) {
  const toolkit::Picture picture{3, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}, {}};
  toolkit::SavePicture(picture, at("picture.bmp"));
  const std::vector<std::uint8_t> expected = toolkit::bitmap_file_bytes(picture);
  const std::string written = read_file(at("picture.bmp"));
  EXPECT_EQ(std::vector<std::uint8_t>(written.begin(), written.end()), expected);
}

}  // namespace
