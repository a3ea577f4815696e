// File statements on the test's drive C: the run-time error of each failure, the binary
// file's reading past the end, and the texture loading's round trip of a saved bitmap.
#include "toolkit/file_statements.h"
#include "toolkit/picture.h"
#include "toolkit/runtime_error.h"

#include "test_drive.h"
#include "tests/support/runtime_error_number.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;
using toolkit::BinaryFile;
using test_support::error_number_of;

class FileStatements : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& entry : fs::directory_iterator(toolkit_test::drive_c())) fs::remove_all(entry.path());
  }
  static fs::path on_c(const std::string& relative) { return toolkit_test::drive_c() / relative; }
  // The temporary stream is flushed and closed at the end of the statement, so the file is
  // complete before the statement under test reads it.
  static void write_host_file(const fs::path& path, const std::string& contents) {
    std::ofstream(path, std::ios::binary) << contents;
  }
  static std::string read_host_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

// Each statement runs through error_number_of and must raise the number shown. The folder full
// holds a file and the folder empty holds none, which gives the standing-folder, folder-with-files
// and copy-onto-a-folder cases. Close of a file that is not open is expected to give 0.
TEST_F(FileStatements, EachFailureRaisesItsRunTimeError) {
  fs::create_directory(on_c("full"));
  write_host_file(on_c("full/file.txt"), "x");
  fs::create_directory(on_c("empty"));
  const struct {
    const char* what;
    std::function<void()> statement;
    int number;
  } cases[] = {
      {"Kill of a missing file", [] { toolkit::Kill("C:\\nothing.txt"); }, 53},
      {"Kill in a missing folder", [] { toolkit::Kill("C:\\nowhere\\file.txt"); }, 76},
      {"MkDir of a standing folder", [] { toolkit::MkDir("C:\\full"); }, 75},
      {"MkDir in a missing folder", [] { toolkit::MkDir("C:\\nowhere\\new"); }, 76},
      {"RmDir of a missing folder", [] { toolkit::RmDir("C:\\nowhere"); }, 76},
      {"RmDir of a folder with files", [] { toolkit::RmDir("C:\\full"); }, 75},
      {"FileCopy of a missing file", [] { toolkit::FileCopy("C:\\nothing", "C:\\copy"); }, 53},
      {"FileCopy into a missing folder", [] { toolkit::FileCopy("C:\\full\\file.txt", "C:\\nowhere\\copy"); }, 76},
      {"FileCopy onto a folder", [] { toolkit::FileCopy("C:\\full\\file.txt", "C:\\empty"); }, 75},
      {"Open in a missing folder", [] { BinaryFile::Open("C:\\nowhere\\file.bin"); }, 76},
      {"SavePicture into a missing folder",
       [] { toolkit::SavePicture({1, 1, {1, 2, 3}, {}}, "C:\\nowhere\\picture.bmp"); }, 76},
      {"reading a file that is not open", [] { BinaryFile file; std::uint32_t v; file.Get(v); }, 52},
      {"writing a file that is not open", [] { BinaryFile file; file.Put(1); }, 52},
      {"the length of a file that is not open", [] { BinaryFile().Length(); }, 52},
      {"closing a file that is not open", [] { BinaryFile().Close(); }, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_number_of(c.statement), c.number) << c.what;
  }
  // The failed Kill, RmDir and FileCopy statements left the set-up file and the empty folder as
  // they were.
  EXPECT_TRUE(fs::exists(on_c("full/file.txt")));
  EXPECT_TRUE(fs::is_directory(on_c("empty")));
}

TEST_F(FileStatements, SucceedWhereThePathsAllowThem) {
  toolkit::MkDir("C:\\morvisk");
  EXPECT_TRUE(fs::is_directory(on_c("morvisk")));
  write_host_file(on_c("morvisk/a.txt"), "contents");
  toolkit::FileCopy("C:\\morvisk\\a.txt", "C:\\morvisk\\b.txt");
  EXPECT_EQ(read_host_file(on_c("morvisk/b.txt")), "contents");
  write_host_file(on_c("morvisk/a.txt"), "new");
  toolkit::FileCopy("C:\\morvisk\\a.txt", "C:\\morvisk\\b.txt");  // a second copy replaces the first
  EXPECT_EQ(read_host_file(on_c("morvisk/b.txt")), "new");
  toolkit::Kill("C:\\morvisk\\a.txt");
  toolkit::Kill("C:\\morvisk\\b.txt");
  // RmDir succeeds here only because both files were killed first; a folder that still holds files
  // gives the failure checked above.
  toolkit::RmDir("C:\\morvisk");
  EXPECT_FALSE(fs::exists(on_c("morvisk")));
}

TEST_F(FileStatements, OpeningAMissingFileCreatesItEmpty) {
  {
    // The braces end the file object before the host checks the file on disk.
    BinaryFile file = BinaryFile::Open("C:\\new.bin");
    EXPECT_EQ(file.Length(), 0u);
  }
  ASSERT_TRUE(fs::exists(on_c("new.bin")));
  EXPECT_EQ(fs::file_size(on_c("new.bin")), 0u);
}

TEST_F(FileStatements, ReadsPastTheEndLeaveZerosInRecordsAndTheRestOfBuffers) {
  write_host_file(on_c("short.bin"), std::string("\x01\x02\x03\x04\x05\x06", 6));
  BinaryFile file = BinaryFile::Open("C:\\short.bin");
  EXPECT_EQ(file.Length(), 6u);
  struct Record {
    std::uint32_t first;
    std::uint32_t second;
  };
  // Trace: the six bytes 01 to 06 make first 0x04030201 on a little-endian host. second takes 05
  // and 06, and its two missing bytes become zero rather than staying 0xBB. At the end of the
  // file, GetBytes reads nothing and leaves the buffer as it was, and a further Get zeroes the
  // whole record.
  Record record{0xAAAAAAAA, 0xBBBBBBBB};
  file.Get(record);  // 6 of its 8 bytes are in the file
  EXPECT_EQ(record.first, 0x04030201u);
  EXPECT_EQ(record.second, 0x00000605u);
  std::array<std::uint8_t, 4> buffer{9, 9, 9, 9};
  EXPECT_EQ(file.GetBytes(buffer), 0u);
  EXPECT_EQ(buffer, (std::array<std::uint8_t, 4>{9, 9, 9, 9}));
  file.Get(record);
  EXPECT_EQ(record.first, 0u);
  EXPECT_EQ(record.second, 0u);
}

TEST_F(FileStatements, PutWritesAtTheCurrentPositionAndMovingKeepsOneOwner) {
  BinaryFile file = BinaryFile::Open("C:\\out.bin");
  // 0x4241 is written low byte first, giving 'A' then 'B', and PutBytes adds 'C' and 'D'. After
  // the move only moved owns the file, and closing it twice must not disturb the written contents.
  file.Put(std::uint16_t{0x4241});
  file.PutBytes(std::array<std::uint8_t, 2>{'C', 'D'});
  BinaryFile moved = std::move(file);
  EXPECT_FALSE(file.is_open());
  EXPECT_EQ(moved.Length(), 4u);
  moved.Close();
  moved.Close();
  EXPECT_EQ(read_host_file(on_c("out.bin")), "ABCD");
}

// The texture loading's use of the file statements: delete, remove, create, save, read the
// two headers and the pixels as they follow, delete again.
TEST_F(FileStatements, SavedBitmapReadsBackAsTheTextureLoaderReadsIt) {
  toolkit::Picture picture{4, 2, {}, {}};
  // The bytes run 0 to 23 in order, so each row's place in the file can be traced. Rows of 4 x 3 =
  // 12 bytes are already a multiple of 4 and need no padding.
  for (int i = 0; i < 4 * 2 * 3; ++i) picture.bgr.push_back(static_cast<std::uint8_t>(i));

  // resume_next lets each clean-up step fail without stopping the test, as happens when the file
  // or folder is missing. Kill comes before RmDir because RmDir fails on a folder that still holds
  // files.
  toolkit::resume_next([] { toolkit::Kill("C:\\morvisk\\vestrano.com"); });
  toolkit::resume_next([] { toolkit::RmDir("C:\\morvisk"); });
  toolkit::resume_next([] { toolkit::MkDir("C:\\morvisk"); });
  toolkit::SavePicture(picture, "C:\\morvisk\\vestrano.com");

  BinaryFile file = BinaryFile::Open("C:\\morvisk\\vestrano.com");
  BITMAPFILEHEADER file_header{};
  BITMAPINFOHEADER info{};
  file.Get(file_header);
  file.Get(info);
  // The pixel count is taken from the header that was read back: 4 x 2 x (24 / 8) = 24 bytes.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(info.biWidth * info.biHeight * (info.biBitCount / 8)));
  file.GetBytes(pixels);
  file.Close();
  toolkit::Kill("C:\\morvisk\\vestrano.com");
  toolkit::RmDir("C:\\morvisk");

  const std::uint16_t type = file_header.bfType;  // copied out of the packed record
  const std::uint32_t size = file_header.bfSize;
  const std::uint32_t off_bits = file_header.bfOffBits;
  EXPECT_EQ(type, 0x4D42);
  // 54 bytes of the two headers, followed by 24 pixel bytes.
  EXPECT_EQ(size, 54u + 24u);
  EXPECT_EQ(off_bits, 54u);
  EXPECT_EQ(info.biWidth, 4);
  EXPECT_EQ(info.biHeight, 2);
  EXPECT_EQ(info.biBitCount, 24);
  // The file's first pixel is the picture's bottom-left one.
  const std::vector<std::uint8_t> expected{12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                                           0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11};
  EXPECT_EQ(pixels, expected);
  // The closing Kill and RmDir removed everything the test made.
  EXPECT_FALSE(fs::exists(on_c("morvisk")));
}

}  // namespace
