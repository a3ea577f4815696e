// Copying (whole or not at all, the old target kept on failure, the source's executable
// bit kept) and moving, on drive C: and on host paths written the installing routine's way.
#include "scratch_folder.h"

#include <dirent.h>

#include <set>

namespace tavolin::test {
namespace {

// Each test starts with an empty C:\folder made through CreateDirectoryA, so files can be written
// into it from the host side.
class CopyAndMove : public ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    ASSERT_TRUE(CreateDirectoryA("C:\\folder", nullptr));
  }
  // Lists a host folder's entries without "." and "..", as a set so order does not matter; a
  // folder that cannot be opened gives an empty set. Comparing whole listings shows that no stray
  // or temporary file stayed beside a target.
  static std::set<std::string> names_in(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
      while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.insert(name);
      }
      ::closedir(dir);
    }
    return names;
  }
};

TEST_F(CopyAndMove, CopyReplacesATargetThatIsThere) {
  write_host_file(on_drive("folder/source.txt"), "new contents");
  write_host_file(on_drive("folder/target.txt"), "old");
  EXPECT_TRUE(CopyFileA("C:\\folder\\source.txt", "C:\\folder\\target.txt", FALSE));
  EXPECT_EQ(read_host_file(on_drive("folder/target.txt")), "new contents");
  EXPECT_EQ(read_host_file(on_drive("folder/source.txt")), "new contents");
  EXPECT_EQ(names_in(on_drive("folder")), (std::set<std::string>{"source.txt", "target.txt"}));
  // The replaced target ends with mode 0600, the owner-only mode of files made on drive C:.
  EXPECT_EQ(mode_of(on_drive("folder/target.txt")), 0600u);
}

TEST_F(CopyAndMove, CopyThatMayNotReplaceLeavesTheTarget) {
  write_host_file(on_drive("folder/source.txt"), "new");
  write_host_file(on_drive("folder/target.txt"), "old");
  // With fail-if-exists TRUE an existing target makes the copy fail with ERROR_FILE_EXISTS and
  // keep its old bytes, while the same flag still allows a copy to a name that is free.
  EXPECT_FALSE(CopyFileA("C:\\folder\\source.txt", "C:\\folder\\target.txt", TRUE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  EXPECT_EQ(read_host_file(on_drive("folder/target.txt")), "old");
  EXPECT_TRUE(CopyFileA("C:\\folder\\source.txt", "C:\\folder\\fresh.txt", TRUE));
  EXPECT_EQ(read_host_file(on_drive("folder/fresh.txt")), "new");
  EXPECT_EQ(names_in(on_drive("folder")), (std::set<std::string>{"source.txt", "target.txt", "fresh.txt"}));
}

TEST_F(CopyAndMove, FailedCopyLeavesTheOldTargetWhole) {
  write_host_file(on_drive("folder/target.txt"), "old");
  // A missing source is found out before the target is touched, so target.txt keeps "old".
  EXPECT_FALSE(CopyFileA("C:\\folder\\missing.txt", "C:\\folder\\target.txt", FALSE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(read_host_file(on_drive("folder/target.txt")), "old");

  // A folder given as the source is refused with ERROR_ACCESS_DENIED instead of being copied over
  // the file.
  EXPECT_FALSE(CopyFileA("C:\\folder", "C:\\folder\\target.txt", FALSE));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(read_host_file(on_drive("folder/target.txt")), "old");

  write_host_file(on_drive("folder/source.txt"), "new");
  EXPECT_FALSE(CopyFileA("C:\\folder\\source.txt", "C:\\missing\\target.txt", FALSE));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  // The listing shows that the failed copy into the missing folder left nothing new in C:\folder
  // either.
  EXPECT_EQ(names_in(on_drive("folder")), (std::set<std::string>{"source.txt", "target.txt"}));
}

TEST_F(CopyAndMove, CopyOntoAFolderFailsAndLeavesNoTemporaryFile) {
  write_host_file(on_drive("source.txt"), "new");
  // The copy must fail, the folder must still stand, and the root listing must hold only the two
  // entries, so no partly written file stayed behind.
  EXPECT_FALSE(CopyFileA("C:\\source.txt", "C:\\folder", FALSE));
  EXPECT_TRUE(exists(on_drive("folder")));
  EXPECT_EQ(names_in(drive_), (std::set<std::string>{"source.txt", "folder"}));
}

// The installing routine's paths: host folders joined to names with '\'.
TEST_F(CopyAndMove, ProgramIsCopiedIntoTheSystemFolderWithItsExecutableBit) {
  // The program lives in a host folder under base_, outside drive C:, made with host calls and
  // given mode 0755.
  const std::string program_folder = base_ + "/tools";
  ASSERT_EQ(::mkdir(program_folder.c_str(), 0755), 0);
  write_host_file(program_folder + "/Saver.exe", "program bytes");
  ASSERT_EQ(::chmod((program_folder + "/Saver.exe").c_str(), 0755), 0);

  char system[MAX_PATH] = {};
  // GetSystemDirectoryA returns the count of characters written, and the target is built from
  // exactly that many; the later checks expect the system folder at base_/system.
  const UINT length = GetSystemDirectoryA(system, sizeof system);
  ASSERT_GT(length, 0u);
  // Both paths join a host folder to a file name with '\', so the layer must read '\' as a
  // separator in host paths too.
  const std::string source = program_folder + "\\Saver.exe";
  const std::string target = std::string(system, length) + "\\Saver.scr";
  // Under umask 022 the expected mode survives the mask (0755 & ~022 = 0755), so the check shows
  // whether the copy kept the source's executable bits rather than giving the drive's 0600.
  const mode_t old_mask = ::umask(022);
  EXPECT_TRUE(CopyFileA(source.c_str(), target.c_str(), FALSE));
  // The source is rewritten and copied again, so the target must hold the second contents, not
  // fail on being there already.
  write_host_file(program_folder + "/Saver.exe", "second build");
  EXPECT_TRUE(CopyFileA(source.c_str(), target.c_str(), FALSE)) << "a second run replaces the first copy";
  ::umask(old_mask);
  EXPECT_EQ(read_host_file(base_ + "/system/Saver.scr"), "second build");
  EXPECT_EQ(mode_of(base_ + "/system/Saver.scr"), 0755u);

  // Run from Saver.scr with no Saver.exe beside it: nothing is copied.
  EXPECT_FALSE(CopyFileA((base_ + "/system\\Missing.exe").c_str(), (base_ + "/system\\Missing.scr").c_str(), FALSE));
  // A copy from a missing source makes no target at all, and Saver.scr stays the only entry in the
  // system folder.
  EXPECT_FALSE(exists(base_ + "/system/Missing.scr"));
  EXPECT_EQ(names_in(base_ + "/system"), (std::set<std::string>{"Saver.scr"}));
}

// With flags 0 an existing target is refused with ERROR_ALREADY_EXISTS, unlike the
// ERROR_FILE_EXISTS that CopyFileA gives. MOVEFILE_REPLACE_EXISTING then lets a.txt replace b.txt,
// and a.txt is gone afterwards.
TEST_F(CopyAndMove, MoveReplacesOnlyWhenAskedTo) {
  write_host_file(on_drive("folder/a.txt"), "a");
  write_host_file(on_drive("folder/b.txt"), "b");
  EXPECT_FALSE(MoveFileExA("C:\\folder\\a.txt", "C:\\folder\\b.txt", 0));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(read_host_file(on_drive("folder/b.txt")), "b");
  EXPECT_TRUE(MoveFileExA("C:\\folder\\a.txt", "C:\\folder\\b.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(read_host_file(on_drive("folder/b.txt")), "a");
  EXPECT_FALSE(exists(on_drive("folder/a.txt")));
  // Moving to a free name in another folder of the drive needs no flag.
  EXPECT_TRUE(MoveFileExA("C:\\folder\\b.txt", "C:\\c.txt", 0));
  EXPECT_EQ(read_host_file(on_drive("c.txt")), "a");
  EXPECT_FALSE(MoveFileExA("C:\\folder\\missing.txt", "C:\\d.txt", 0));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace tavolin::test
