// The registry reader and the password switch over a registry file of the test's own:
// which root keys are accepted, text, DWORD and other values as text, every failure as
// empty text.
#include "shell/ekran_koru_yordam.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using EkranKoruYordam::PasswordEnabled;
using EkranKoruYordam::ReadRegistryString;

// Keeps the bit pattern of a predefined root-key value, so 0x80000001 becomes a negative int32,
// the form ReadRegistryString takes for its root argument.
constexpr std::int32_t root(std::uint32_t value) { return static_cast<std::int32_t>(value); }
constexpr std::int32_t HKCU = root(0x80000001u);

// A registry file in a temporary folder, named by TAVOLIN_REGISTRY while the test runs.
class RegistryFile : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep the folder apart from other runs and from other
    // tests, and TearDown removes the whole folder.
    folder_ = std::filesystem::temp_directory_path() /
              ("shell_registry_" + std::to_string(::getpid()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
    path_ = folder_ / "registry.reg";
    ::setenv("TAVOLIN_REGISTRY", path_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("TAVOLIN_REGISTRY");
    std::filesystem::remove_all(folder_);
  }

  // The stream truncates, so each call replaces the whole file; the looped tests below rely on
  // this to start every case from a file holding only that case.
  void write(const std::string& body) {
    std::ofstream(path_) << "REGEDIT4\n\n" << body;
  }

  static std::string text_of_length(std::size_t length) { return std::string(length, 'a'); }

 private:
  std::filesystem::path folder_;
  std::filesystem::path path_;
};

// Only sections for 0x80000000 and 0x80000006 are written; 0x80000007, one past that range, and
// the non-negative values 0 and 0x7FFFFFFF must come back empty.
TEST_F(RegistryFile, AcceptsOnlyTheSevenPredefinedRootKeys) {
  write("[HKEY_CLASSES_ROOT\\Tavolin Test]\n\"Text\"=\"classes\"\n"
        "[HKEY_DYN_DATA\\Tavolin Test]\n\"Text\"=\"dyn\"\n");
  EXPECT_EQ(ReadRegistryString(root(0x80000000u), "Tavolin Test", "Text"), "classes");
  EXPECT_EQ(ReadRegistryString(root(0x80000006u), "Tavolin Test", "Text"), "dyn");
  EXPECT_EQ(ReadRegistryString(root(0x80000007u), "Tavolin Test", "Text"), "");
  EXPECT_EQ(ReadRegistryString(0, "Tavolin Test", "Text"), "");
  EXPECT_EQ(ReadRegistryString(root(0x7FFFFFFFu), "Tavolin Test", "Text"), "");
}

TEST_F(RegistryFile, RefusesAnOpenedKeyHandleAsRoot) {
  write("[HKEY_CURRENT_USER\\Tavolin Test]\n\"Text\"=\"abc\"\n");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Tavolin Test", 0, KEY_READ, &key), ERROR_SUCCESS);
  const auto handle = reinterpret_cast<std::intptr_t>(key);
  ASSERT_GT(handle, 0);
  ASSERT_LE(handle, INT32_MAX);
  // The key itself would answer, through the registry, but the reader refuses it.
  HKEY same = nullptr;
  // Opening the handle with an empty subkey succeeds, so the empty result below comes from the
  // reader refusing the root, not from a dead handle.
  ASSERT_EQ(RegOpenKeyExA(key, "", 0, KEY_READ, &same), ERROR_SUCCESS);
  RegCloseKey(same);
  EXPECT_EQ(ReadRegistryString(static_cast<std::int32_t>(handle), "", "Text"), "");
  RegCloseKey(key);
}

TEST_F(RegistryFile, MissingKeyOrValueGivesEmptyText) {
  write("[HKEY_CURRENT_USER\\Tavolin Test]\n\"Text\"=\"abc\"\n");
  EXPECT_EQ(ReadRegistryString(HKCU, "Tavolin Test", "Text"), "abc");
  EXPECT_EQ(ReadRegistryString(HKCU, "Tavolin Test", "Missing"), "");
  EXPECT_EQ(ReadRegistryString(HKCU, "No Such Key", "Text"), "");
}

TEST_F(RegistryFile, MissingFileGivesEmptyText) {
  EXPECT_EQ(ReadRegistryString(HKCU, "Control Panel\\Desktop", "ScreenSaveUsePassword"), "");
  EXPECT_EQ(PasswordEnabled(), EkranKoruYordam::truth_false);
}

TEST_F(RegistryFile, TextUpTo254CharactersComesBackWhole) {
  write("[HKEY_CURRENT_USER\\Tavolin Test]\n"
        "\"T254\"=\"" + text_of_length(254) + "\"\n"
        "\"T255\"=\"" + text_of_length(255) + "\"\n"
        "\"One\"=\"1\"\n"
        "\"Empty\"=\"\"\n");
  EXPECT_EQ(ReadRegistryString(HKCU, "Tavolin Test", "T254"), text_of_length(254));
  // 255 characters plus the terminator reach 256 bytes, and the reader then gives empty text, so
  // 254 characters is the longest text that comes back.
  EXPECT_EQ(ReadRegistryString(HKCU, "Tavolin Test", "T255"), "");  // 256 bytes with its NUL
  EXPECT_EQ(ReadRegistryString(HKCU, "Tavolin Test", "One"), "1");
  EXPECT_EQ(ReadRegistryString(HKCU, "Tavolin Test", "Empty"), "");
}

struct DwordCase {
  const char* data;  // as the file writes it
  const char* expected;
};

// The expected texts follow a value taken through a float and cut to three characters: 0x3e8 is
// 1000 and gives "100", 0x4d2 is 1234 and gives "123", and 0 gives "000".
TEST_F(RegistryFile, DwordBecomesItsFirstThreeDigits) {
  const DwordCase cases[] = {
      {"00000000", "000"}, {"00000001", "001"}, {"00000007", "007"},
      {"000003e7", "999"}, {"000003e8", "100"}, {"000004d2", "123"},
      // 999,999,999 is 1,000,000,000 as a single-precision float.
      {"3b9ac9ff", "100"},
      // 4,294,967,295 is 4,294,967,296 as a float.
      {"ffffffff", "429"},
  };
  for (const auto& c : cases) {
    write(std::string("[HKEY_CURRENT_USER\\Tavolin Test]\n\"D\"=dword:") + c.data + "\n");
    EXPECT_EQ(ReadRegistryString(HKCU, "Tavolin Test", "D"), c.expected) << c.data;
  }
}

// Binary bytes 41,42,43 are three bytes and give "AB" without the last one; a 256-byte value gives
// empty text, as 256-byte text does.
TEST_F(RegistryFile, OtherTypesLoseTheirLastByte) {
  write("[HKEY_CURRENT_USER\\Tavolin Test]\n"
        "\"Binary\"=hex:41,42,43\n"
        "\"Expand\"=hex(2):41,42,00\n"
        "\"NoData\"=hex:\n"
        "\"Long\"=hex:" + [] {
          std::string list;
          // Builds "41,41,...,41" with 256 entries, a comma before every entry but the first.
          for (int i = 0; i < 256; ++i) list += i == 0 ? "41" : ",41";
          return list;
        }() + "\n");
  EXPECT_EQ(ReadRegistryString(HKCU, "Tavolin Test", "Binary"), "AB");
  EXPECT_EQ(ReadRegistryString(HKCU, "Tavolin Test", "Expand"), "AB");
  EXPECT_EQ(ReadRegistryString(HKCU, "Tavolin Test", "NoData"), "");  // byte count 0
  EXPECT_EQ(ReadRegistryString(HKCU, "Tavolin Test", "Long"), "");
}

struct PasswordCase {
  const char* value_line;  // "" for no value
  std::int16_t expected;
};

// A text value counts as on when read as the number 1, even with a leading space; "yes", empty
// text, 0 and a missing value count as off.
TEST_F(RegistryFile, PasswordEnabledReadsTheDesktopValueAsANumber) {
  constexpr std::int16_t on = EkranKoruYordam::truth_true;
  constexpr std::int16_t off = EkranKoruYordam::truth_false;
  const PasswordCase cases[] = {
      {"\"ScreenSaveUsePassword\"=\"1\"", on},   {"\"ScreenSaveUsePassword\"=\" 1\"", on},
      {"\"ScreenSaveUsePassword\"=\"0\"", off},  {"\"ScreenSaveUsePassword\"=\"yes\"", off},
      {"\"ScreenSaveUsePassword\"=\"\"", off},   {"\"ScreenSaveUsePassword\"=dword:00000001", on},
      {"\"ScreenSaveUsePassword\"=dword:00000000", off}, {"", off},
  };
  for (const auto& c : cases) {
    // An empty value_line leaves the Desktop section without any value, which covers the
    // missing-value case.
    write(std::string("[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n") + c.value_line + "\n");
    EXPECT_EQ(PasswordEnabled(), c.expected) << c.value_line;
  }
}

}  // namespace
