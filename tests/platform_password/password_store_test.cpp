// The password store: setting, matching and refusing, the file's mode and contents (a
// salted hash, never the clear text), clearing, and damaged files that match nothing.
#include "platform/x11/password_store.h"

#include "tests/platform_files/scratch_folder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace tavolin::test {
namespace {

using tavolin::x11::password_is_set;
using tavolin::x11::password_matches;
using tavolin::x11::set_password;

// Points TAVOLIN_PASSWORD_FILE into config/tavolin under the scratch folder, a folder that does
// not exist yet, so the tests also see the store create it.
class PasswordStore : public ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    folder_ = base_ + "/config/tavolin";
    file_ = folder_ + "/password";
    environment_.set("TAVOLIN_PASSWORD_FILE", file_);
  }
  // Counts what the folder holds besides "." and ".."; each comparison adds 1 only for a real
  // entry, and a folder that cannot be opened counts 0.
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
  // With no file, the empty password is the one that matches, so an unset store opens without
  // asking.
  EXPECT_TRUE(password_matches(""));
  EXPECT_FALSE(password_matches("anything"));
}

TEST_F(PasswordStore, SetPasswordMatchesItselfAlone) {
  ASSERT_TRUE(set_password("hunter2"));
  EXPECT_TRUE(password_is_set());
  EXPECT_TRUE(password_matches("hunter2"));
  // Case, a trailing space, a prefix, the empty string and a longer string are each refused.
  for (const char* wrong : {"hunter3", "Hunter2", "hunter2 ", "hunter", "", "hunter22"}) {
    SCOPED_TRACE(wrong);
    EXPECT_FALSE(password_matches(wrong));
  }
}

TEST_F(PasswordStore, FileHoldsOnlyASaltedHashForTheUserAlone) {
  // With the mask cleared, the 0600 and 0700 seen below come from the store itself and not from
  // the process's umask.
  const mode_t old_mask = ::umask(0);
  ASSERT_TRUE(set_password("correct horse"));
  ::umask(old_mask);
  EXPECT_EQ(mode_of(file_), 0600u);
  EXPECT_EQ(mode_of(folder_), 0700u);
  const std::string first = read_host_file(file_);
  // "$y$" opens a crypt string of the yescrypt method; the clear words must appear nowhere in it.
  EXPECT_TRUE(first.starts_with("$y$")) << first;
  EXPECT_EQ(first.find("correct"), std::string::npos);
  EXPECT_EQ(first.find("horse"), std::string::npos);
  // The single line feed must be the file's last byte.
  EXPECT_EQ(first.find('\n'), first.size() - 1) << "one line";

  ASSERT_TRUE(set_password("correct horse"));
  // Setting the same password again must change the file, as a fresh salt changes the hash.
  EXPECT_NE(read_host_file(file_), first) << "a new salt each time";
  EXPECT_TRUE(password_matches("correct horse"));
  // Only the password file remains, so the replacement left no temporary file behind.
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
  // The empty password deletes the file rather than storing a hash of nothing; a second removal
  // succeeds as well.
  EXPECT_FALSE(exists(file_));
  EXPECT_TRUE(password_matches(""));
  EXPECT_TRUE(set_password("")) << "removing what is not there is no failure";
}

TEST_F(PasswordStore, PasswordWithANulIsRefusedAndChangesNothing) {
  ASSERT_TRUE(set_password("secret"));
  // Seven bytes with a NUL in the middle; refused, and the old password must still be in place.
  EXPECT_FALSE(set_password(std::string_view("sec\0ret", 7)));
  EXPECT_TRUE(password_matches("secret"));
  EXPECT_FALSE(password_matches(std::string_view("sec\0ret", 7)));
  // "sec" is what a C string would keep of that input, so it must not match either.
  EXPECT_FALSE(password_matches("sec"));
}

TEST_F(PasswordStore, DamagedFileMatchesNothing) {
  // Each damaged content, even an empty file, counts as a set password that nothing, not even the
  // empty one, matches.
  for (const char* damaged : {"", "hunter2\n", "$y$\n", "$y$ broken hash\n", "not a hash at all"}) {
    SCOPED_TRACE(damaged);
    // Called on each pass; creating a folder that exists already is no error.
    std::filesystem::create_directories(folder_);
    write_host_file(file_, damaged);
    EXPECT_TRUE(password_is_set()) << "a damaged store does not open without a password";
    EXPECT_FALSE(password_matches(""));
    EXPECT_FALSE(password_matches("hunter2"));
  }
}

// Something stands at the path that cannot be read as a hash: it is a password that nothing
// matches, the empty one included.
struct Unreadable {
  const char* name;
  // Builds the unreadable thing at the file path inside the already created folder.
  void (*arrange)(const std::string& folder, const std::string& file);
  // Set where only file permissions make the path unreadable, which root does not obey.
  bool root_reads_it = false;
};

void PrintTo(const Unreadable& c, std::ostream* out) { *out << c.name; }

class UnreadableFile : public PasswordStore, public ::testing::WithParamInterface<Unreadable> {};

TEST_P(UnreadableFile, MatchesNothing) {
  if (GetParam().root_reads_it && ::geteuid() == 0) GTEST_SKIP() << "root reads it all the same";
  std::filesystem::create_directories(folder_);
  GetParam().arrange(folder_, file_);
  EXPECT_TRUE(password_is_set()) << "an unreadable store does not open without a password";
  EXPECT_FALSE(password_matches(""));
  EXPECT_FALSE(password_matches("hunter2"));
}

INSTANTIATE_TEST_SUITE_P(
    Arrangements, UnreadableFile,
    ::testing::Values(
        Unreadable{"dangling_link",
                   [](const std::string& folder, const std::string& file) {
                     ASSERT_EQ(::symlink((folder + "/nowhere").c_str(), file.c_str()), 0);
                   }},
        Unreadable{"link_loop",
                   [](const std::string&, const std::string& file) {
                     // A link to itself, so opening the path fails on a loop of links.
                     ASSERT_EQ(::symlink(file.c_str(), file.c_str()), 0);
                   }},
        Unreadable{"folder",
                   [](const std::string&, const std::string& file) { ASSERT_EQ(::mkdir(file.c_str(), 0700), 0); }},
        Unreadable{"fifo",
                   [](const std::string&, const std::string& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        Unreadable{"no_permission",
                   [](const std::string&, const std::string& file) {
                     // A real hash is stored first, then all permissions are removed, so only the
                     // mode stands in the way.
                     ASSERT_TRUE(set_password("hunter2"));
                     ASSERT_EQ(::chmod(file.c_str(), 0), 0);
                   },
                   true}),
    [](const ::testing::TestParamInfo<Unreadable>& info) { return info.param.name; });

TEST_F(PasswordStore, LinkToNothingIsRemovedWithTheEmptyPassword) {
  std::filesystem::create_directories(folder_);
  ASSERT_EQ(::symlink((folder_ + "/nowhere").c_str(), file_.c_str()), 0);
  // The empty password removes a dangling link too, not only a regular file.
  ASSERT_TRUE(set_password(""));
  EXPECT_FALSE(exists(file_));
  EXPECT_FALSE(password_is_set());
}

// A passphrase of `length` bytes that differs from every shorter one of the series.
std::string passphrase(std::size_t length) {
  std::string phrase;
  // Bytes cycle through the 36 characters, so byte 36 is 'a' again; a length of 38 ends in "9ab".
  for (std::size_t i = 0; i < length; ++i) phrase += "abcdefghijklmnopqrstuvwxyz0123456789"[i % 36];
  return phrase;
}

// Long passphrases are kept whole up to the limit: neither a prefix nor one with a changed
// last byte matches.
class LongPassword : public PasswordStore, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(LongPassword, IsKeptWhole) {
  const std::string phrase = passphrase(GetParam());
  ASSERT_TRUE(set_password(phrase));
  EXPECT_TRUE(password_matches(phrase));
  // Every length tested is at least 128, so 127 bytes is always a strict prefix; with the dropped
  // last byte below it shows nothing was cut at either point.
  EXPECT_FALSE(password_matches(phrase.substr(0, 127)));
  EXPECT_FALSE(password_matches(phrase.substr(0, phrase.size() - 1)));
  std::string changed = phrase;
  // '!' lies outside the 36-character cycle, so the changed phrase always differs from the
  // original in its last byte.
  changed.back() = '!';
  EXPECT_FALSE(password_matches(changed));
}

// From just past 127 bytes up to the store's own limit.
INSTANTIATE_TEST_SUITE_P(Lengths, LongPassword, ::testing::Values(128, 200, 510, x11::kMaxPasswordBytes),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           return "bytes_" + std::to_string(info.param);
                         });

TEST_F(PasswordStore, PasswordLongerThanTheLimitIsRefusedAndChangesNothing) {
  ASSERT_TRUE(set_password("keep"));
  const std::string too_long = passphrase(x11::kMaxPasswordBytes + 1);
  EXPECT_FALSE(set_password(too_long));
  EXPECT_TRUE(password_matches("keep"));
  EXPECT_FALSE(password_matches(too_long));
  // The limit-length prefix must not match either, so the long input was not stored cut short.
  EXPECT_FALSE(password_matches(too_long.substr(0, x11::kMaxPasswordBytes)));
}

TEST_F(PasswordStore, FileFallsBackToXdgConfigHomeThenHome) {
  // With no explicit path, the file goes under XDG_CONFIG_HOME as tavolin/password.
  environment_.set("TAVOLIN_PASSWORD_FILE", std::nullopt);
  environment_.set("XDG_CONFIG_HOME", base_ + "/xdg");
  environment_.set("HOME", base_ + "/home");
  ASSERT_TRUE(set_password("one"));
  EXPECT_TRUE(exists(base_ + "/xdg/tavolin/password"));
  environment_.set("XDG_CONFIG_HOME", std::nullopt);
  // Without XDG_CONFIG_HOME the store looks under HOME/.config, where nothing was written yet, so
  // no password is set.
  EXPECT_FALSE(password_is_set());
  ASSERT_TRUE(set_password("two"));
  EXPECT_EQ(mode_of(base_ + "/home/.config/tavolin/password"), 0600u);
  EXPECT_EQ(mode_of(base_ + "/home/.config/tavolin"), 0700u);
}

}  // namespace
}  // namespace tavolin::test
