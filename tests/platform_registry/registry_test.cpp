// The registry on a REGEDIT4 text file: the seven roots and nothing else, text, DWORD and
// hex values with Windows' sizes and ERROR_MORE_DATA, names in any case, and damaged files
// that read as keys and values that are not there.
#include "tests/platform_files/scratch_folder.h"

#include <array>
#include <cstring>
#include <random>
#include <vector>

namespace tavolin::test {
namespace {

// The key path with its backslash escaped: Control Panel\Desktop below a root.
constexpr const char* kDesktop = "Control Panel\\Desktop";

// Points TAVOLIN_REGISTRY at a file in the scratch folder; each test writes the text it needs.
class Registry : public ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    file_ = base_ + "/registry.reg";
    environment_.set("TAVOLIN_REGISTRY", file_);
  }

  void write_registry(const std::string& text) const { write_host_file(file_, text); }

  // What one query gave back: status, value type, the size RegQueryValueExA reported and the
  // buffer as it was left.
  struct Read {
    // Starts at -1, which is not ERROR_SUCCESS, so a result never filled in reads as a failure.
    LSTATUS status = -1;
    DWORD type = 0;
    DWORD size = 0;
    std::vector<BYTE> data;
  };

  // Opens the key, reads the value into a buffer of `capacity` blanks, closes the key.
  static Read read(HKEY root, const char* key, const char* value, DWORD capacity = 255) {
    Read result;
    HKEY opened = nullptr;
    result.status = RegOpenKeyExA(root, key, 0, KEY_READ, &opened);
    // When the key does not open, the status is the open's own and data stays empty.
    if (result.status != static_cast<LSTATUS>(ERROR_SUCCESS)) return result;
    // Blanks mark bytes the query did not write; size goes in as the capacity and comes back as
    // what was written or needed.
    result.data.assign(capacity, ' ');
    result.size = capacity;
    result.status = RegQueryValueExA(opened, value, nullptr, &result.type, result.data.data(), &result.size);
    EXPECT_EQ(RegCloseKey(opened), static_cast<LSTATUS>(ERROR_SUCCESS));
    return result;
  }

  // Drops the terminating NUL counted in size: "abc" reads back with size 4 and gives three
  // characters; a size of 0 gives the empty string.
  static std::string text_of(const Read& r) {
    return std::string(reinterpret_cast<const char*>(r.data.data()), r.size > 0 ? r.size - 1 : 0);
  }

  std::string file_;
};

// Turns a DWORD error code into LSTATUS so the comparisons have one type on both sides.
constexpr LSTATUS status(DWORD error) { return static_cast<LSTATUS>(error); }

TEST_F(Registry, OnlyTheSevenPredefinedRootsOpen) {
  write_registry("REGEDIT4\n");
  // The seven handle values 0x80000000 through 0x80000006, each opened with an empty subkey, which
  // opens the root itself.
  for (std::uint32_t root = 0x80000000u; root <= 0x80000006u; ++root) {
    SCOPED_TRACE(root);
    HKEY opened = nullptr;
    EXPECT_EQ(RegOpenKeyExA(predefined_hkey(root), "", 0, KEY_READ, &opened), status(ERROR_SUCCESS));
    EXPECT_EQ(RegCloseKey(opened), status(ERROR_SUCCESS));
  }
  // Zero, small and large ordinary values, the handle one past the seven and the largest one are
  // all refused.
  for (const std::uintptr_t bad : {std::uintptr_t{0}, std::uintptr_t{1}, std::uintptr_t{0x7FFFFFFF},
                                   reinterpret_cast<std::uintptr_t>(predefined_hkey(0x80000007u)),
                                   reinterpret_cast<std::uintptr_t>(predefined_hkey(0xFFFFFFFFu))}) {
    SCOPED_TRACE(bad);
    HKEY opened = nullptr;
    EXPECT_EQ(RegOpenKeyExA(reinterpret_cast<HKEY>(bad), kDesktop, 0, KEY_READ, &opened),
              status(ERROR_INVALID_HANDLE));
    // A refused open leaves the out handle null.
    EXPECT_EQ(opened, nullptr);
  }
}

TEST_F(Registry, TextValueFillsA255ByteBufferAndNoMore) {
  // 254 characters plus the NUL fill the 255-byte buffer exactly; 255 characters would need 256.
  const std::string fits(254, 'x');
  const std::string too_long(255, 'y');
  write_registry("REGEDIT4\n\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n\"Fits\"=\"" + fits +
                 "\"\n\"TooLong\"=\"" + too_long + "\"\n");
  const Read whole = read(HKEY_CURRENT_USER, kDesktop, "Fits");
  EXPECT_EQ(whole.status, status(ERROR_SUCCESS));
  EXPECT_EQ(whole.type, REG_SZ);
  EXPECT_EQ(whole.size, 255u);
  EXPECT_EQ(text_of(whole), fits);
  EXPECT_EQ(whole.data[254], 0);

  const Read refused = read(HKEY_CURRENT_USER, kDesktop, "TooLong");
  EXPECT_EQ(refused.status, status(ERROR_MORE_DATA));
  // On ERROR_MORE_DATA size tells what the value needs, 255 + 1, and the buffer stays all blanks.
  EXPECT_EQ(refused.size, 256u) << "the size the value needs";
  EXPECT_EQ(refused.data, std::vector<BYTE>(255, ' ')) << "nothing written";
}

struct ValueCase {
  const char* line;
  DWORD type;
  std::vector<BYTE> data;
};

TEST_F(Registry, ValueKindsOfTheExportFormat) {
  const ValueCase cases[] = {
      {R"("V"="1")", REG_SZ, {'1', 0}},
      {R"("V"="")", REG_SZ, {0}},
      {R"("V"="a\\b\"c")", REG_SZ, {'a', '\\', 'b', '"', 'c', 0}},
      {R"("V"="ends in a backslash\\")", REG_SZ,
       {'e', 'n', 'd', 's', ' ', 'i', 'n', ' ', 'a', ' ', 'b', 'a', 'c', 'k', 's', 'l', 'a', 's', 'h', '\\', 0}},
      {R"("V"=dword:00000001)", REG_DWORD, {1, 0, 0, 0}},
      {R"("V"=dword:000003e8)", REG_DWORD, {0xe8, 0x03, 0, 0}},
      {R"("V"=DWORD:FFFFFFFF)", REG_DWORD, {0xff, 0xff, 0xff, 0xff}},
      {R"("V"=hex:31,00)", REG_BINARY, {0x31, 0x00}},
      {R"("V"=hex:)", REG_BINARY, {}},
      {R"("V"=hex(2):25,00)", REG_EXPAND_SZ, {0x25, 0x00}},
      {R"("V"=hex(b):01,02,03,04,05,06,07,08)", 11, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"\"V\"=hex:01,02,\\\n  03,04,\\\n  05", REG_BINARY, {1, 2, 3, 4, 5}},
      {R"("V" = "spaced")", REG_SZ, {'s', 'p', 'a', 'c', 'e', 'd', 0}},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.line);
    // Each case is written as a file of its own, with the section right under the header line.
    write_registry(std::string("REGEDIT4\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n") + c.line + "\n");
    const Read r = read(HKEY_CURRENT_USER, kDesktop, "V");
    ASSERT_EQ(r.status, status(ERROR_SUCCESS));
    EXPECT_EQ(r.type, c.type);
    // Only the first size bytes are compared; the rest of the buffer keeps its blanks.
    EXPECT_EQ(std::vector<BYTE>(r.data.begin(), r.data.begin() + r.size), c.data);
  }
}

TEST_F(Registry, NamesOfKeysAndValuesIgnoreCase) {
  // CRLF line ends and a ';' comment line must not disturb the reading; '@' names the key's
  // default value.
  write_registry(
      "REGEDIT4\r\n"
      "; the desktop\r\n"
      "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"
      "\"ScreenSaveUsePassword\"=dword:00000001\r\n"
      "@=\"default\"\r\n"
      "[hkey_local_machine\\SOFTWARE\\Tavolin]\r\n"
      "\"Name\"=\"machine\"\r\n");
  // Key, root and value names match whatever their case, and a trailing backslash on the key path
  // is ignored.
  EXPECT_EQ(read(HKEY_CURRENT_USER, "control panel\\DESKTOP", "screensaveusepassword").status, status(ERROR_SUCCESS));
  EXPECT_EQ(read(HKEY_CURRENT_USER, "Control Panel\\Desktop\\", "ScreenSaveUsePassword").status, status(ERROR_SUCCESS));
  // A null name and an empty one both read the default value.
  EXPECT_EQ(text_of(read(HKEY_CURRENT_USER, kDesktop, nullptr)), "default");
  EXPECT_EQ(text_of(read(HKEY_CURRENT_USER, kDesktop, "")), "default");
  EXPECT_EQ(text_of(read(HKEY_LOCAL_MACHINE, "Software\\tavolin", "NAME")), "machine");
  // Software\Tavolin exists only under HKEY_LOCAL_MACHINE in this file.
  EXPECT_EQ(read(HKEY_CURRENT_USER, "Software\\Tavolin", "Name").status, status(ERROR_FILE_NOT_FOUND))
      << "each root has its own keys";
}

TEST_F(Registry, MissingKeysAndValues) {
  write_registry("REGEDIT4\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n\"Other\"=\"x\"\n");
  EXPECT_EQ(read(HKEY_CURRENT_USER, "Control Panel\\Missing", "Other").status, status(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(read(HKEY_CURRENT_USER, kDesktop, "ScreenSaveUsePassword").status, status(ERROR_FILE_NOT_FOUND));
  // A prefix of a key's name opens nothing.
  EXPECT_EQ(read(HKEY_CURRENT_USER, "Control Pan", "Other").status, status(ERROR_FILE_NOT_FOUND))
      << "a key's name is matched whole";

  // A key above one in the file stands (it has no values), and opens keys below it.
  HKEY panel = nullptr;
  // "Control Panel" has no section of its own in the file, yet opens because Desktop lies below
  // it.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel", 0, KEY_READ, &panel), status(ERROR_SUCCESS));
  EXPECT_EQ(text_of(read(panel, "Desktop", "Other")), "x");
  DWORD size = 0;
  // Null type and data with a size pointer ask for the size alone; the key above still has no
  // value of that name.
  EXPECT_EQ(RegQueryValueExA(panel, "Other", nullptr, nullptr, nullptr, &size), status(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(RegCloseKey(panel), status(ERROR_SUCCESS));
}

TEST_F(Registry, QueriesForTheSizeAndTypeAlone) {
  write_registry("REGEDIT4\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n\"Text\"=\"abc\"\n");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kDesktop, 0, KEY_READ, &key), status(ERROR_SUCCESS));
  DWORD size = 0;
  DWORD type = 0;
  // Null data with a size pointer gives the size and type alone: "abc" plus its NUL is 4 bytes.
  EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, &type, nullptr, &size), status(ERROR_SUCCESS));
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(type, REG_SZ);
  std::array<BYTE, 4> data{};
  // A data buffer without a size to bound it is refused.
  EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, nullptr, data.data(), nullptr), status(ERROR_INVALID_PARAMETER));
  DWORD reserved = 0;
  // A reserved argument that is not null is refused.
  EXPECT_EQ(RegQueryValueExA(key, "Text", &reserved, nullptr, data.data(), &size), status(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(RegCloseKey(key), status(ERROR_SUCCESS));
}

TEST_F(Registry, ClosedKeysAreRefused) {
  write_registry("REGEDIT4\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n\"Text\"=\"abc\"\n");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kDesktop, 0, KEY_READ, &key), status(ERROR_SUCCESS));
  EXPECT_EQ(RegCloseKey(key), status(ERROR_SUCCESS));
  // A second close of the same handle is refused, and so is a query through it.
  EXPECT_EQ(RegCloseKey(key), status(ERROR_INVALID_HANDLE));
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, nullptr, nullptr, &size), status(ERROR_INVALID_HANDLE));
  // Closing a predefined root succeeds; closing nullptr is refused.
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), status(ERROR_SUCCESS)) << "a predefined key needs no closing";
  EXPECT_EQ(RegCloseKey(nullptr), status(ERROR_INVALID_HANDLE));
}

TEST_F(Registry, RegistryFileFallsBackToXdgConfigHomeThenHome) {
  environment_.set("TAVOLIN_REGISTRY", std::nullopt);
  environment_.set("XDG_CONFIG_HOME", base_ + "/config");
  environment_.set("HOME", base_ + "/home");
  const std::string text = "REGEDIT4\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n\"V\"=\"1\"\n";
  std::filesystem::create_directories(base_ + "/config/tavolin");
  write_host_file(base_ + "/config/tavolin/registry.reg", text);
  // The file is found as tavolin/registry.reg under XDG_CONFIG_HOME.
  EXPECT_EQ(read(HKEY_CURRENT_USER, kDesktop, "V").status, status(ERROR_SUCCESS));
  environment_.set("XDG_CONFIG_HOME", std::nullopt);
  // Without XDG_CONFIG_HOME the lookup moves to HOME/.config, where no file exists yet, and a
  // missing file reads as a registry without keys.
  EXPECT_EQ(read(HKEY_CURRENT_USER, kDesktop, "V").status, status(ERROR_FILE_NOT_FOUND));
  std::filesystem::create_directories(base_ + "/home/.config/tavolin");
  write_host_file(base_ + "/home/.config/tavolin/registry.reg", text);
  EXPECT_EQ(read(HKEY_CURRENT_USER, kDesktop, "V").status, status(ERROR_SUCCESS));
}

std::string junk_bytes(std::size_t count) {
  // Fixed seed, so every run writes the same bytes; each draw keeps only its low eight bits.
  std::mt19937 random(1234);
  std::string bytes(count, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

// The wanted value sits in its first lines, so only the size, which ends above 1 << 20 = 1048576
// bytes, can make it unreadable.
std::string huge_file() {
  std::string text = "REGEDIT4\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n\"ScreenSaveUsePassword\"=\"1\"\n";
  while (text.size() <= (1u << 20)) text += "; padding padding padding padding padding padding padding\n";
  return text;
}

struct DamagedCase {
  const char* name;
  std::string text;
};

TEST_F(Registry, DamagedFilesReadAsNotThere) {
  const std::string section = "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n";
  // The NUL case passes its length, 29, to the string so the bytes after the NUL are kept rather
  // than cut off there.
  const DamagedCase cases[] = {
      {"garbage", "lorem ipsum dolor sit amet\n[[[\n\"\"\"=\n"},
      {"no header", section + "\"ScreenSaveUsePassword\"=\"1\"\n"},
      {"binary junk", junk_bytes(4096)},
      {"header then binary junk", "REGEDIT4\n" + section + junk_bytes(4096)},
      {"truncated text", "REGEDIT4\n" + section + "\"ScreenSaveUsePassword\"=\"1"},
      {"truncated name", "REGEDIT4\n" + section + "\"ScreenSaveUsePass"},
      {"truncated section", "REGEDIT4\n[HKEY_CURRENT_USER\\Control Pa\n\"ScreenSaveUsePassword\"=\"1\"\n"},
      {"truncated hex list", "REGEDIT4\n" + section + "\"ScreenSaveUsePassword\"=hex:31,\\\n"},
      {"bad hex byte", "REGEDIT4\n" + section + "\"ScreenSaveUsePassword\"=hex:31,xyz\n"},
      {"bad dword", "REGEDIT4\n" + section + "\"ScreenSaveUsePassword\"=dword:xyz\n"},
      {"dword of nine digits", "REGEDIT4\n" + section + "\"ScreenSaveUsePassword\"=dword:000000001\n"},
      {"unknown escape", "REGEDIT4\n" + section + "\"ScreenSaveUsePassword\"=\"\\n\"\n"},
      {"text after the value", "REGEDIT4\n" + section + "\"ScreenSaveUsePassword\"=\"1\" trailing\n"},
      {"nul in the line", "REGEDIT4\n" + section + std::string("\"ScreenSaveUsePassword\"=\"1\0\"\n", 29)},
      {"value before any section", "REGEDIT4\n\"ScreenSaveUsePassword\"=\"1\"\n"},
      {"unknown root", "REGEDIT4\n[HKEY_NOWHERE\\Control Panel\\Desktop]\n\"ScreenSaveUsePassword\"=\"1\"\n"},
      {"deleted section", "REGEDIT4\n[-HKEY_CURRENT_USER\\Control Panel\\Desktop]\n\"ScreenSaveUsePassword\"=\"1\"\n"},
      {"values after a damaged section line",
       "REGEDIT4\n" + section + "[HKEY_CURRENT_USER\\Other\n\"ScreenSaveUsePassword\"=\"1\"\n"},
      {"deleted value", "REGEDIT4\n" + section + "\"ScreenSaveUsePassword\"=\"1\"\n\"ScreenSaveUsePassword\"=-\n"},
      {"larger than 1 MiB", huge_file()},
      {"empty", ""},
  };
  for (const DamagedCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case replaces the whole file before the read.
    write_registry(c.text);
    EXPECT_EQ(read(HKEY_CURRENT_USER, kDesktop, "ScreenSaveUsePassword").status, status(ERROR_FILE_NOT_FOUND));
  }
}

TEST_F(Registry, MissingFileOrAFolderInItsPlaceReadsAsNotThere) {
  EXPECT_EQ(read(HKEY_CURRENT_USER, kDesktop, "ScreenSaveUsePassword").status, status(ERROR_FILE_NOT_FOUND));
  // A folder where the file should be reads the same as no file.
  ASSERT_EQ(::mkdir(file_.c_str(), 0700), 0);
  EXPECT_EQ(read(HKEY_CURRENT_USER, kDesktop, "ScreenSaveUsePassword").status, status(ERROR_FILE_NOT_FOUND));
}

TEST_F(Registry, DamagedLinesLeaveTheGoodOnesReadable) {
  // A broken value line costs only itself: the good line after three bad ones still reads.
  write_registry(
      "REGEDIT4\n"
      "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"
      "\"Broken\"=\"unterminated\n"
      "this line means nothing\n"
      "\"Bad\"=dword:zz\n"
      "\"ScreenSaveUsePassword\"=\"1\"\n");
  const Read r = read(HKEY_CURRENT_USER, kDesktop, "ScreenSaveUsePassword");
  EXPECT_EQ(r.status, status(ERROR_SUCCESS));
  EXPECT_EQ(text_of(r), "1");
  // An unterminated string is not taken as a value.
  EXPECT_EQ(read(HKEY_CURRENT_USER, kDesktop, "Broken").status, status(ERROR_FILE_NOT_FOUND));
}

TEST_F(Registry, FileOfJustUnder1MiBIsRead) {
  std::string text = "REGEDIT4\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n\"V\"=\"1\"\n";
  // Padded with line feeds to exactly 1 << 20 = 1048576 bytes, which is still read, while
  // huge_file ends past that size.
  text.append((1u << 20) - text.size(), '\n');
  write_registry(text);
  EXPECT_EQ(read(HKEY_CURRENT_USER, kDesktop, "V").status, status(ERROR_SUCCESS));
}

}  // namespace
}  // namespace tavolin::test
