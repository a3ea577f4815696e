// Form1's installing routine: the program's ".exe" beside it is copied into the system
// folder as ".scr"; without it nothing is written; a second run replaces the first copy.
// The "program" is a fake file named after this test binary, in the binary's own folder.
#include "toolkit/app.h"
#include "toolkit/runtime_error.h"
#include "viewer/form1.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

class InstallIntoSystemFolder : public testing::Test {
 protected:
  void SetUp() override {
    system_folder_ = fs::temp_directory_path() / ("shell_install_" + std::to_string(::getpid()));
    fs::remove_all(system_folder_);
    ::setenv("TAVOLIN_SYSTEM_DIR", system_folder_.c_str(), 1);
    program_exe_ = fs::path(toolkit::App::Path()) / (toolkit::App::EXEName() + ".exe");
    installed_ = system_folder_ / (toolkit::App::EXEName() + ".scr");
    fs::remove(program_exe_);
  }
  void TearDown() override {
    fs::remove(program_exe_);
    fs::remove_all(system_folder_);
    ::unsetenv("TAVOLIN_SYSTEM_DIR");
  }

  void write_program(const std::string& contents) { std::ofstream(program_exe_) << contents; }

  static std::string read(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

  fs::path system_folder_;
  fs::path program_exe_;
  fs::path installed_;
};

TEST_F(InstallIntoSystemFolder, CopiesTheExeBesideTheProgramAsScr) {
  write_program("program one");
  Form1().ekran_koruyucu_yap();
  EXPECT_EQ(read(installed_), "program one");
}

TEST_F(InstallIntoSystemFolder, WithoutTheExeTheCopyFailsAndNothingIsWritten) {
  try {
    Form1().ekran_koruyucu_yap();
    ADD_FAILURE() << "the copy did not fail";
  } catch (const toolkit::RuntimeError& error) {
    EXPECT_EQ(error.number(), toolkit::error::file_not_found);
  }
  EXPECT_FALSE(fs::exists(installed_));
}

TEST_F(InstallIntoSystemFolder, ASecondRunReplacesTheFirstCopy) {
  write_program("program one");
  Form1().ekran_koruyucu_yap();
  write_program("program two, longer than the first");
  Form1().ekran_koruyucu_yap();
  EXPECT_EQ(read(installed_), "program two, longer than the first");
  // Only the copy itself is left in the folder: no half-written file beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(system_folder_), fs::directory_iterator()), 1);
}

TEST_F(InstallIntoSystemFolder, AFailedCopyLeavesAnEarlierCopyIntact) {
  write_program("program one");
  Form1().ekran_koruyucu_yap();
  fs::remove(program_exe_);
  EXPECT_THROW(Form1().ekran_koruyucu_yap(), toolkit::RuntimeError);
  EXPECT_EQ(read(installed_), "program one");
}

}  // namespace
