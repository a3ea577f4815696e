// Drive C: as the user's private folder: where Windows paths land, what is refused (other
// drives, ".." above the root, symbolic links, a drive folder that others could change),
// and the modes of what is made there.
#include "scratch_folder.h"

namespace tavolin::test {
namespace {

class DriveC : public ScratchFolder {
 protected:
  // Creates a new file through the layer; the error when it fails.
  static DWORD create_new(const std::string& path) {
    // The last error is cleared first. CREATE_NEW with no sharing makes an existing file an error
    // too; the result is the error of a failed open, or ERROR_SUCCESS once the handle has been
    // closed.
    SetLastError(ERROR_SUCCESS);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError();
    EXPECT_TRUE(CloseHandle(file));
    return ERROR_SUCCESS;
  }
};

// One Windows path, the host path below the drive root where it must land, and the error that
// create_new must give for it.
struct PathCase {
  const char* windows_path;
  const char* lands_at;  // below the drive's root; nullptr when refused
  DWORD error;
};

TEST_F(DriveC, WindowsPathsLandBelowTheDriveFolder) {
  const PathCase cases[] = {
      {"C:\\plain.txt", "plain.txt", ERROR_SUCCESS},
      {"c:\\lower-drive-letter.txt", "lower-drive-letter.txt", ERROR_SUCCESS},
      {"C:/forward/slashes.txt", "forward/slashes.txt", ERROR_SUCCESS},
      {"C:\\forward/mixed\\separators.txt", "forward/mixed/separators.txt", ERROR_SUCCESS},
      {"C:\\\\forward\\\\doubled.txt", "forward/doubled.txt", ERROR_SUCCESS},
      {"C:\\forward\\.\\dot.txt", "forward/dot.txt", ERROR_SUCCESS},
      {"C:\\forward\\..\\up-and-back.txt", "up-and-back.txt", ERROR_SUCCESS},
      {"C:no-separator.txt", "no-separator.txt", ERROR_SUCCESS},
      {"C:\\..\\above-the-root.txt", nullptr, ERROR_ACCESS_DENIED},
      {"C:\\forward\\..\\..\\above-the-root.txt", nullptr, ERROR_ACCESS_DENIED},
      {"C:/../state/above-the-root.txt", nullptr, ERROR_ACCESS_DENIED},
      {"D:\\other-drive.txt", nullptr, ERROR_PATH_NOT_FOUND},
      {"z:/other-drive.txt", nullptr, ERROR_PATH_NOT_FOUND},
      {"C:\\missing-folder\\file.txt", nullptr, ERROR_PATH_NOT_FOUND},
      {"", nullptr, ERROR_PATH_NOT_FOUND},
  };
  // The cases that land inside forward and forward\mixed need both folders to exist first, while
  // missing-folder is never made.
  ASSERT_TRUE(CreateDirectoryA("C:\\forward", nullptr));
  ASSERT_TRUE(CreateDirectoryA("C:\\forward\\mixed", nullptr));
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.windows_path);
    // All cases share one drive and use CREATE_NEW, so each path that succeeds must land at a
    // place of its own.
    EXPECT_EQ(create_new(c.windows_path), c.error);
    if (c.lands_at) {
      EXPECT_TRUE(exists(on_drive(c.lands_at)));
    }
  }
  // The refused climbs must have made nothing in the host folders above the drive folder.
  EXPECT_FALSE(exists(base_ + "/above-the-root.txt"));
  EXPECT_FALSE(exists(base_ + "/state/above-the-root.txt"));
}

// A path that is not a drive path goes to the host file system as it is, with '\' read as '/'.
// Using it must not make the drive folder.
TEST_F(DriveC, HostPathsPassThroughWithBackslashesAsSeparators) {
  ASSERT_EQ(create_new(base_ + "/host.txt"), ERROR_SUCCESS);
  EXPECT_TRUE(exists(base_ + "/host.txt"));
  ASSERT_EQ(create_new(base_ + "\\beside.txt"), ERROR_SUCCESS);
  EXPECT_TRUE(exists(base_ + "/beside.txt"));
  EXPECT_FALSE(exists(drive_)) << "a host path does not make the drive folder";
}

// The drive folder is absent until a drive path is first used. It is then made 0700, folders in it
// 0700 and files 0600, so only the user can reach them.
TEST_F(DriveC, DriveFolderIsMadeOnFirstUseForTheUserAlone) {
  ASSERT_FALSE(exists(drive_));
  ASSERT_TRUE(CreateDirectoryA("C:\\morvisk", nullptr));
  EXPECT_EQ(mode_of(drive_), 0700u);
  EXPECT_EQ(mode_of(on_drive("morvisk")), 0700u);
  ASSERT_EQ(create_new("C:\\morvisk\\vestrano.com"), ERROR_SUCCESS);
  EXPECT_EQ(mode_of(on_drive("morvisk/vestrano.com")), 0600u);
}

// Each way the drive folder could be reached or changed by someone else: every call fails.
class UntrustedDriveFolder : public DriveC {
 protected:
  // Both the root and a file below it are tried. GetFileAttributesA must report
  // ERROR_ACCESS_DENIED rather than a missing file.
  void expect_every_call_refused() {
    for (const char* path : {"C:\\file.txt", "C:\\"}) {
      SCOPED_TRACE(path);
      EXPECT_EQ(create_new(path), ERROR_ACCESS_DENIED);
      // Cleared because create_new has just left ERROR_ACCESS_DENIED; without this the next check
      // could pass on that stale value.
      SetLastError(ERROR_SUCCESS);
      EXPECT_EQ(GetFileAttributesA(path), INVALID_FILE_ATTRIBUTES);
      EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }
    EXPECT_FALSE(CreateDirectoryA("C:\\morvisk", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // In the link case kept.txt really exists, so this shows that a delete is refused, not just
    // missing its file.
    EXPECT_FALSE(DeleteFileA("C:\\kept.txt"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  }
};

// drive_ is a symbolic link to a folder that is itself 0700 and the user's. The link is still
// refused: elsewhere gains no file or folder, and kept.txt keeps its contents.
TEST_F(UntrustedDriveFolder, SymbolicLinkAsTheDriveFolder) {
  const std::string elsewhere = base_ + "/elsewhere";
  ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((base_ + "/state").c_str(), 0700), 0);
  ASSERT_EQ(::symlink(elsewhere.c_str(), drive_.c_str()), 0);
  write_host_file(elsewhere + "/kept.txt", "kept");
  expect_every_call_refused();
  EXPECT_FALSE(exists(elsewhere + "/file.txt"));
  EXPECT_FALSE(exists(elsewhere + "/morvisk"));
  EXPECT_EQ(read_host_file(elsewhere + "/kept.txt"), "kept");
}

TEST_F(UntrustedDriveFolder, SymbolicLinkAsTheDriveFolderGivenWithATrailingSlash) {
  const std::string elsewhere = base_ + "/elsewhere";
  ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((base_ + "/state").c_str(), 0700), 0);
  ASSERT_EQ(::symlink(elsewhere.c_str(), drive_.c_str()), 0);
  // The drive folder is named through TAVOLIN_DRIVE_C with a trailing '/'. Under POSIX a path
  // ending in '/' resolves through a link to its target, and that form must still be refused.
  environment_.set("TAVOLIN_DRIVE_C", drive_ + "/");
  expect_every_call_refused();
  EXPECT_FALSE(exists(elsewhere + "/file.txt"));
}

TEST_F(UntrustedDriveFolder, WritableByGroupOrOthers) {
  // 0770 lets the group write, 0707 lets others write, and 0777 lets both. After each round the
  // folder goes back to 0700 and C:\ok is removed, so the next round's CreateDirectoryA can
  // succeed again.
  for (const mode_t mode : {0770, 0707, 0777}) {
    SCOPED_TRACE(mode);
    ASSERT_TRUE(CreateDirectoryA("C:\\ok", nullptr));  // makes the drive folder
    ASSERT_EQ(::chmod(drive_.c_str(), mode), 0);
    expect_every_call_refused();
    ASSERT_EQ(::chmod(drive_.c_str(), 0700), 0);
    ASSERT_TRUE(RemoveDirectoryA("C:\\ok"));
  }
}

TEST_F(UntrustedDriveFolder, OwnedByAnotherUser) {
  ASSERT_TRUE(CreateDirectoryA("C:\\ok", nullptr));
  // Giving the folder to user and group 65534 needs the right to give files away; without it the
  // test is skipped, not failed.
  if (::chown(drive_.c_str(), 65534, 65534) != 0) GTEST_SKIP() << "needs the right to give files away";
  expect_every_call_refused();
}

TEST_F(UntrustedDriveFolder, APlainFileWhereTheDriveFolderShouldBe) {
  ASSERT_EQ(::mkdir((base_ + "/state").c_str(), 0700), 0);
  // A plain file stands where the drive folder should be, and it must not be treated as the drive.
  write_host_file(drive_, "not a folder");
  expect_every_call_refused();
}

// Each test gets a host folder outside the drive holding precious.txt, and a real folder C:\real
// inside the drive.
class LinksInsideTheDrive : public DriveC {
 protected:
  void SetUp() override {
    DriveC::SetUp();
    outside_ = base_ + "/outside";
    ASSERT_EQ(::mkdir(outside_.c_str(), 0700), 0);
    write_host_file(outside_ + "/precious.txt", "precious");
    ASSERT_TRUE(CreateDirectoryA("C:\\real", nullptr));
  }
  std::string outside_;
};

TEST_F(LinksInsideTheDrive, SymbolicLinkAsAFolderOnTheWayIsRefused) {
  // morvisk is a link inside the drive that points at the outside folder. Any call whose path goes
  // through it fails, including copying precious.txt into the drive, and the outside folder gains
  // nothing and loses nothing.
  ASSERT_EQ(::symlink(outside_.c_str(), on_drive("morvisk").c_str()), 0);
  EXPECT_EQ(create_new("C:\\morvisk\\vestrano.com"), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(CreateDirectoryA("C:\\morvisk\\inner", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(DeleteFileA("C:\\morvisk\\precious.txt"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(CopyFileA("C:\\morvisk\\precious.txt", "C:\\real\\stolen.txt", FALSE));
  EXPECT_FALSE(exists(on_drive("real/stolen.txt")));
  EXPECT_FALSE(exists(outside_ + "/vestrano.com"));
  EXPECT_FALSE(exists(outside_ + "/inner"));
  EXPECT_EQ(read_host_file(outside_ + "/precious.txt"), "precious");
}

TEST_F(LinksInsideTheDrive, SymbolicLinkAsTheFileIsNeverFollowed) {
  const std::string link = on_drive("real/vestrano.com");
  ASSERT_EQ(::symlink((outside_ + "/precious.txt").c_str(), link.c_str()), 0);
  // Every disposition that could open an existing file is tried with read and write access. None
  // may follow the link, so precious.txt is neither read nor emptied.
  for (const DWORD disposition : {OPEN_EXISTING, OPEN_ALWAYS, CREATE_ALWAYS, TRUNCATE_EXISTING}) {
    SCOPED_TRACE(disposition);
    HANDLE file = CreateFileA("C:\\real\\vestrano.com", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  }
  // Attributes are refused too, rather than reported for the link's target, and so is copying from
  // the link.
  EXPECT_EQ(GetFileAttributesA("C:\\real\\vestrano.com"), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(CopyFileA("C:\\real\\vestrano.com", "C:\\real\\copy.txt", FALSE));
  EXPECT_EQ(read_host_file(outside_ + "/precious.txt"), "precious");

  // Deleting takes away the link itself, not what it points at.
  EXPECT_TRUE(DeleteFileA("C:\\real\\vestrano.com"));
  // Only the link entry is gone; the outside file keeps its bytes.
  EXPECT_FALSE(exists(link));
  EXPECT_EQ(read_host_file(outside_ + "/precious.txt"), "precious");
}

TEST_F(LinksInsideTheDrive, CopyOntoASymbolicLinkReplacesTheLinkNotItsTarget) {
  write_host_file(on_drive("real/new.txt"), "new");
  ASSERT_EQ(::symlink((outside_ + "/precious.txt").c_str(), on_drive("real/target.txt").c_str()), 0);
  // The copy replaces the link entry with a new file, so target.txt now reads "new" while
  // precious.txt is untouched.
  EXPECT_TRUE(CopyFileA("C:\\real\\new.txt", "C:\\real\\target.txt", FALSE));
  EXPECT_EQ(read_host_file(on_drive("real/target.txt")), "new");
  EXPECT_EQ(read_host_file(outside_ + "/precious.txt"), "precious");
}

}  // namespace
}  // namespace tavolin::test
