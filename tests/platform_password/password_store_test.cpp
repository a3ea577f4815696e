// The password store: setting, matching and refusing, the file's mode and contents (a
// salted hash, never the clear text), clearing, and damaged files that match nothing.
#include "platform/x11/password_store.h"

#include "tests/platform_files/scratch_folder.h"

#include <dirent.h>

namespace tavolin::test {
namespace {

using tavolin::x11::password_is_set;
using tavolin::x11::password_matches;
using tavolin::x11::set_password;

class PasswordStore : public ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    folder_ = base_ + "/config/tavolin";
    file_ = folder_ + "/password";
    environment_.set("TAVOLIN_PASSWORD_FILE", file_);
  }
  std::size_t entries_in_folder() const {
    std::size_t count = 0;
    if (DIR* dir = ::opendir(folder_.c_str())) {
      while (const dirent* entry = ::readdir(dir))
        count += std::string(entry->d_name) != "." && std::string(entry->d_name) != "..";
      ::closedir(dir);
    }
    return count;
  }
  std::string folder_;
  std::string file_;
};

TEST_F(PasswordStore, NoPasswordMatchesOnlyTheEmptyOne) {
  EXPECT_FALSE(password_is_set());
  EXPECT_TRUE(password_matches(""));
  EXPECT_FALSE(password_matches("anything"));
}

TEST_F(PasswordStore, SetPasswordMatchesItselfAlone) {
  ASSERT_TRUE(set_password("hunter2"));
  EXPECT_TRUE(password_is_set());
  EXPECT_TRUE(password_matches("hunter2"));
  for (const char* wrong : {"hunter3", "Hunter2", "hunter2 ", "hunter", "", "hunter22"}) {
    SCOPED_TRACE(wrong);
    EXPECT_FALSE(password_matches(wrong));
  }
}

TEST_F(PasswordStore, FileHoldsOnlyASaltedHashForTheUserAlone) {
  const mode_t old_mask = ::umask(0);
  ASSERT_TRUE(set_password("correct horse"));
  ::umask(old_mask);
  EXPECT_EQ(mode_of(file_), 0600u);
  EXPECT_EQ(mode_of(folder_), 0700u);
  const std::string first = read_host_file(file_);
  EXPECT_TRUE(first.starts_with("$y$")) << first;
  EXPECT_EQ(first.find("correct"), std::string::npos);
  EXPECT_EQ(first.find("horse"), std::string::npos);
  EXPECT_EQ(first.find('\n'), first.size() - 1) << "one line";

  ASSERT_TRUE(set_password("correct horse"));
  EXPECT_NE(read_host_file(file_), first) << "a new salt each time";
  EXPECT_TRUE(password_matches("correct horse"));
  EXPECT_EQ(entries_in_folder(), 1u) << "no temporary file is left";
}

TEST_F(PasswordStore, NewPasswordReplacesTheOld) {
  ASSERT_TRUE(set_password("old one"));
  ASSERT_TRUE(set_password("new one"));
  EXPECT_TRUE(password_matches("new one"));
  EXPECT_FALSE(password_matches("old one"));
}

TEST_F(PasswordStore, EmptyPasswordRemovesIt) {
  ASSERT_TRUE(set_password("secret"));
  ASSERT_TRUE(set_password(""));
  EXPECT_FALSE(password_is_set());
  EXPECT_FALSE(exists(file_));
  EXPECT_TRUE(password_matches(""));
  EXPECT_TRUE(set_password("")) << "removing what is not there is no failure";
}

TEST_F(PasswordStore, PasswordWithANulIsRefusedAndChangesNothing) {
  ASSERT_TRUE(set_password("secret"));
  EXPECT_FALSE(set_password(std::string_view("sec\0ret", 7)));
  EXPECT_TRUE(password_matches("secret"));
  EXPECT_FALSE(password_matches(std::string_view("sec\0ret", 7)));
  EXPECT_FALSE(password_matches("sec"));
}

TEST_F(PasswordStore, DamagedFileMatchesNothing) {
  for (const char* damaged : {"", "hunter2\n", "$y$\n", "$y$ broken hash\n", "not a hash at all"}) {
    SCOPED_TRACE(damaged);
    std::filesystem::create_directories(folder_);
    write_host_file(file_, damaged);
    EXPECT_TRUE(password_is_set()) << "a damaged store does not open without a password";
    EXPECT_FALSE(password_matches(""));
    EXPECT_FALSE(password_matches("hunter2"));
  }
}

TEST_F(PasswordStore, FileFallsBackToXdgConfigHomeThenHome) {
  environment_.set("TAVOLIN_PASSWORD_FILE", std::nullopt);
  environment_.set("XDG_CONFIG_HOME", base_ + "/xdg");
  environment_.set("HOME", base_ + "/home");
  ASSERT_TRUE(set_password("one"));
  EXPECT_TRUE(exists(base_ + "/xdg/tavolin/password"));
  environment_.set("XDG_CONFIG_HOME", std::nullopt);
  EXPECT_FALSE(password_is_set());
  ASSERT_TRUE(set_password("two"));
  EXPECT_EQ(mode_of(base_ + "/home/.config/tavolin/password"), 0600u);
  EXPECT_EQ(mode_of(base_ + "/home/.config/tavolin"), 0700u);
}

}  // namespace
}  // namespace tavolin::test
