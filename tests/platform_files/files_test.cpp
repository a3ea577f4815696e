// Files and folders through kernel32: the open dispositions, reading, writing, seeking and
// sizes, handles, deleting, making and removing folders, attributes, and the Windows error
// of each failure.
#include "platform/x11/paths.h"
#include "scratch_folder.h"

#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <array>
#include <cstring>
#include <functional>

namespace tavolin::test {
namespace {

class Files : public ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    ASSERT_EQ(GetFileAttributesA("C:\\"), FILE_ATTRIBUTE_DIRECTORY);  // makes the drive folder
  }
  // Every handle here shares reading and has no security attributes or template, so the tests vary
  // only path, access and disposition.
  static HANDLE open(const char* path, DWORD access, DWORD disposition) {
    return CreateFileA(path, access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  // Makes one ReadFile of up to 4096 bytes from the current position and trims the result to the
  // count read. A longer file would be cut short.
  static std::string read_all(HANDLE file) {
    std::string text(4096, '\0');
    DWORD got = 0;
    EXPECT_TRUE(ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &got, nullptr));
    text.resize(got);
    return text;
  }
  // Inside a void helper ASSERT stops only this helper. The count check requires the whole text to
  // be written in a single call.
  static void write(HANDLE file, const std::string& text) {
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &done, nullptr));
    ASSERT_EQ(done, text.size());
  }
};

TEST_F(Files, WrittenBytesReadBackWithSeeksAndSize) {
  HANDLE file = open("C:\\data.bin", GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  write(file, "hello world");
  EXPECT_EQ(GetFileSize(file, nullptr), 11u);

  // SetFilePointer returns the new position. After "hello" the position is 5, so a move of 1 from
  // FILE_CURRENT gives 6 and skips the space.
  EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_BEGIN), 0u);
  std::array<char, 5> head{};
  DWORD got = 0;
  ASSERT_TRUE(ReadFile(file, head.data(), 5, &got, nullptr));
  EXPECT_EQ(std::string(head.data(), got), "hello");
  EXPECT_EQ(SetFilePointer(file, 1, nullptr, FILE_CURRENT), 6u);
  EXPECT_EQ(read_all(file), "world");

  // At the end: success with no bytes, as a synchronous read at end of file gives.
  ASSERT_TRUE(ReadFile(file, head.data(), 5, &got, nullptr));
  EXPECT_EQ(got, 0u);

  // From size 11, -5 at FILE_END gives 6. A move of -12 would give -1, which is refused with
  // INVALID_SET_FILE_POINTER and ERROR_NEGATIVE_SEEK.
  EXPECT_EQ(SetFilePointer(file, -5, nullptr, FILE_END), 6u);
  EXPECT_EQ(read_all(file), "world");
  EXPECT_EQ(SetFilePointer(file, -12, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
  EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), 11u) << "a failed seek leaves the position";

  // When a high part is passed, a position below 4 GiB is returned whole in the low part, and 0 is
  // written to high.
  LONG high = 0;
  EXPECT_EQ(SetFilePointer(file, 3, &high, FILE_BEGIN), 3u);
  EXPECT_EQ(high, 0);
  EXPECT_TRUE(CloseHandle(file));
}

// A 4-byte file read into a 14-byte header still succeeds. got starts at 99 and must become 4, and
// header[4] stays zero, so a caller must check the count it gets.
TEST_F(Files, ShortFileLeavesTheRestOfARecordUnread) {
  write_host_file(on_drive("short.bin"), "BM12");
  HANDLE file = open("C:\\short.bin", GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  std::array<unsigned char, 14> header{};
  DWORD got = 99;
  ASSERT_TRUE(ReadFile(file, header.data(), static_cast<DWORD>(header.size()), &got, nullptr));
  EXPECT_EQ(got, 4u);
  EXPECT_EQ(header[4], 0);
  EXPECT_TRUE(CloseHandle(file));
}

// One disposition, run against a file that is either present or missing, with the result it must
// give and the file's contents afterwards.
struct DispositionCase {
  const char* name;
  DWORD disposition;
  bool file_there;
  bool opens;
  DWORD last_error;      // after the call
  const char* contents;  // of the file afterwards; nullptr: no file
};

// CREATE_ALWAYS and OPEN_ALWAYS set ERROR_ALREADY_EXISTS even when they succeed, if the file was
// there. CREATE_ALWAYS and TRUNCATE_EXISTING empty a present file. 77 is no disposition, so the
// file must stay as it was.
TEST_F(Files, OpenDispositionsOnPresentAndMissingFiles) {
  const DispositionCase cases[] = {
      {"create new, missing", CREATE_NEW, false, true, ERROR_SUCCESS, ""},
      {"create new, present", CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
      {"create always, missing", CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {"create always, present", CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
      {"open existing, missing", OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
      {"open existing, present", OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
      {"open always, missing", OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {"open always, present", OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
      {"truncate existing, missing", TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
      {"truncate existing, present", TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
      {"unknown disposition", 77, true, false, ERROR_INVALID_PARAMETER, "old"},
  };
  const std::string host = on_drive("case.txt");
  ASSERT_TRUE(CreateDirectoryA("C:\\made", nullptr));
  for (const DispositionCase& c : cases) {
    SCOPED_TRACE(c.name);
    ::unlink(host.c_str());
    // Each case starts either from no file or from one holding "old".
    if (c.file_there) write_host_file(host, "old");
    // A nonzero value is planted first, so cases that expect ERROR_SUCCESS show that the call
    // cleared the last error.
    SetLastError(12345);
    HANDLE file = open("C:\\case.txt", GENERIC_READ | GENERIC_WRITE, c.disposition);
    EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens);
    EXPECT_EQ(GetLastError(), c.last_error);
    if (file != INVALID_HANDLE_VALUE) {
      EXPECT_TRUE(CloseHandle(file));
    }
    if (c.contents) {
      EXPECT_EQ(read_host_file(host), c.contents);
    } else {
      EXPECT_FALSE(exists(host));
    }
  }
}

// A write through a read-only handle fails with ERROR_ACCESS_DENIED and sets done from 7 to 0, and
// a read through a write-only handle fails the same way. TRUNCATE_EXISTING without write access is
// ERROR_INVALID_PARAMETER, and the file keeps its text.
TEST_F(Files, AccessRightsOfAHandleHold) {
  write_host_file(on_drive("read-only-handle.txt"), "text");
  HANDLE reader = open("C:\\read-only-handle.txt", GENERIC_READ, OPEN_EXISTING);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  DWORD done = 7;
  EXPECT_FALSE(WriteFile(reader, "x", 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(done, 0u);
  EXPECT_TRUE(CloseHandle(reader));

  HANDLE writer = open("C:\\read-only-handle.txt", GENERIC_WRITE, OPEN_EXISTING);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  std::array<char, 4> buffer{};
  EXPECT_FALSE(ReadFile(writer, buffer.data(), 4, &done, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(CloseHandle(writer));

  EXPECT_EQ(open("C:\\read-only-handle.txt", GENERIC_READ, TRUNCATE_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(read_host_file(on_drive("read-only-handle.txt")), "text");
}

// A closed handle, INVALID_HANDLE_VALUE and null are each refused by every call. CloseHandle,
// ReadFile and WriteFile report ERROR_INVALID_HANDLE; GetFileSize and SetFilePointer fail through
// their special return values.
TEST_F(Files, HandlesThatAreNotOpenAreRefused) {
  HANDLE file = open("C:\\once.txt", GENERIC_WRITE, CREATE_NEW);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(CloseHandle(file));
  std::array<char, 4> buffer{};
  DWORD got = 0;
  for (HANDLE bad : {file, INVALID_HANDLE_VALUE, static_cast<HANDLE>(nullptr)}) {
    EXPECT_FALSE(CloseHandle(bad));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(ReadFile(bad, buffer.data(), 4, &got, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(WriteFile(bad, buffer.data(), 4, &got, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GetFileSize(bad, nullptr), INVALID_FILE_SIZE);
    EXPECT_EQ(SetFilePointer(bad, 0, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  }
}

// The texture loader's round: delete the old file, remove the folder, make it, write the
// bitmap, read it back, delete both again; each step that cannot be done fails alone.
TEST_F(Files, TemporaryBitmapFileRound) {
  // Deleting a file in a missing folder gives ERROR_PATH_NOT_FOUND. Removing the missing folder
  // itself gives ERROR_FILE_NOT_FOUND, because it is the last step of its path that is missing.
  EXPECT_FALSE(DeleteFileA("C:\\morvisk\\vestrano.com"));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(RemoveDirectoryA("C:\\morvisk"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  ASSERT_TRUE(CreateDirectoryA("C:\\morvisk", nullptr));
  EXPECT_EQ(GetFileAttributesA("C:\\morvisk"), FILE_ATTRIBUTE_DIRECTORY);

  // CREATE_ALWAYS makes the file. Opening it again with OPEN_ALWAYS keeps the bytes written, so
  // they read back.
  HANDLE file = open("C:\\morvisk\\vestrano.com", GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  write(file, "BM pixels");
  EXPECT_TRUE(CloseHandle(file));
  file = open("C:\\morvisk\\vestrano.com", GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(read_all(file), "BM pixels");
  EXPECT_TRUE(CloseHandle(file));

  EXPECT_TRUE(DeleteFileA("C:\\morvisk\\vestrano.com"));
  EXPECT_TRUE(RemoveDirectoryA("C:\\morvisk"));
  EXPECT_FALSE(exists(on_drive("morvisk")));
  // Once the folder is removed, its attributes report it as a missing file.
  EXPECT_EQ(GetFileAttributesA("C:\\morvisk"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(Files, FolderThatHoldsOtherFilesStaysWithThem) {
  ASSERT_TRUE(CreateDirectoryA("C:\\morvisk", nullptr));
  write_host_file(on_drive("morvisk/other.txt"), "other");
  ASSERT_TRUE(CreateDirectoryA("C:\\morvisk\\inner", nullptr));

  // A folder holding a file and a subfolder cannot be removed (ERROR_DIR_NOT_EMPTY) or made again
  // (ERROR_ALREADY_EXISTS), and both leave its contents in place.
  EXPECT_FALSE(RemoveDirectoryA("C:\\morvisk"));
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
  EXPECT_FALSE(CreateDirectoryA("C:\\morvisk", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(read_host_file(on_drive("morvisk/other.txt")), "other");
  EXPECT_TRUE(exists(on_drive("morvisk/inner")));
}

TEST_F(Files, FilesAndFoldersAreNotTakenForEachOther) {
  ASSERT_TRUE(CreateDirectoryA("C:\\folder", nullptr));
  write_host_file(on_drive("file.txt"), "file");

  // Opening a folder, or the root, as a file is refused with ERROR_ACCESS_DENIED.
  EXPECT_EQ(open("C:\\folder", GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(open("C:\\", GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(DeleteFileA("C:\\folder"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // RemoveDirectoryA on a file gives ERROR_DIRECTORY, and on the drive root ERROR_ACCESS_DENIED.
  EXPECT_FALSE(RemoveDirectoryA("C:\\file.txt"));
  EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
  EXPECT_FALSE(RemoveDirectoryA("C:\\"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // A folder cannot take a file's name, and a file cannot stand as a folder on the way, which
  // gives ERROR_PATH_NOT_FOUND.
  EXPECT_FALSE(CreateDirectoryA("C:\\file.txt", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(CreateDirectoryA("C:\\file.txt\\below", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_TRUE(exists(on_drive("folder")));
  EXPECT_EQ(read_host_file(on_drive("file.txt")), "file");
}

TEST_F(Files, AttributesOfWhatIsThereAndWhatIsNot) {
  ASSERT_TRUE(CreateDirectoryA("C:\\folder", nullptr));
  write_host_file(on_drive("normal.txt"), "n");
  write_host_file(on_drive("locked.txt"), "l");
  // 0400 takes away the owner's write bit, so the file reports FILE_ATTRIBUTE_READONLY instead of
  // FILE_ATTRIBUTE_NORMAL.
  ASSERT_EQ(::chmod(on_drive("locked.txt").c_str(), 0400), 0);

  EXPECT_EQ(GetFileAttributesA("C:\\"), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesA("C:\\folder"), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesA("C:\\normal.txt"), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(GetFileAttributesA("C:\\locked.txt"), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(GetFileAttributesA("C:\\missing.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(GetFileAttributesA("C:\\missing\\file.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  // A host path outside the drive gets attributes as well.
  EXPECT_EQ(GetFileAttributesA(base_.c_str()), FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(Files, HostFilesAreMadeWithTheUsualMode) {
  // Under umask 022 the expected 0644 is 0666 less the mask, the usual mode of a new host file,
  // not the 0600 that files on the drive get.
  const mode_t old_mask = ::umask(022);
  HANDLE file = open((base_ + "/host.txt").c_str(), GENERIC_WRITE, CREATE_NEW);
  ::umask(old_mask);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(CloseHandle(file));
  EXPECT_EQ(mode_of(base_ + "/host.txt"), 0644u);
}

TEST_F(Files, HostPathsTellAMissingFileFromAMissingFolder) {
  const std::string file = base_ + "/missing.txt";
  // This path joins its missing folder to the name with '\', so the separator is tested along with
  // the error.
  const std::string in_missing_folder = base_ + "/no-folder\\missing.txt";
  // A missing last step gives ERROR_FILE_NOT_FOUND, and a missing folder on the way gives
  // ERROR_PATH_NOT_FOUND. The rule holds for open, create, delete, folder making, attributes, copy
  // and move.
  EXPECT_EQ(open(file.c_str(), GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(open(in_missing_folder.c_str(), GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(open(in_missing_folder.c_str(), GENERIC_WRITE, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(DeleteFileA(file.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(CreateDirectoryA((base_ + "/no-folder/below").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(GetFileAttributesA(in_missing_folder.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

  write_host_file(base_ + "/present.txt", "x");
  EXPECT_FALSE(CopyFileA(file.c_str(), (base_ + "/copy.txt").c_str(), FALSE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(CopyFileA((base_ + "/present.txt").c_str(), in_missing_folder.c_str(), FALSE));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(MoveFileExA((base_ + "/present.txt").c_str(), in_missing_folder.c_str(), 0));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(MoveFileExA(file.c_str(), (base_ + "/moved.txt").c_str(), 0));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// What a call gave, run in a child process so that a call that waits for ever is seen as such
// (nothing after 10 s) instead of holding up the tests.
struct Outcome {
  // The defaulted == compares both fields, so each check matches a whole outcome at once.
  bool succeeded = false;
  DWORD error = 0;
  bool operator==(const Outcome&) const = default;
};

std::optional<Outcome> outcome_in_child(const std::function<Outcome()>& call) {
  int ends[2];
  // Without a pipe there is no way to hear the child, so the result is no answer.
  if (::pipe(ends) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child == 0) {
    // The child runs the call, sends the raw Outcome bytes, and leaves through _exit, which runs
    // no atexit handlers and flushes no stdio.
    const Outcome outcome = call();
    // The write's result is ignored; a short write shows in the parent as a short read, which
    // counts as no answer.
    [[maybe_unused]] const auto written = ::write(ends[1], &outcome, sizeof outcome);
    ::_exit(0);
  }
  ::close(ends[1]);
  // The parent has just closed its write end, so a child that ends without writing gives end of
  // file, not a wait until the timeout.
  pollfd ready{ends[0], POLLIN, 0};
  Outcome outcome{};
  // The child counts as having answered only if data arrives within 10000 ms and the read takes a
  // whole Outcome.
  const bool answered = ::poll(&ready, 1, 10000) > 0 && ::read(ends[0], &outcome, sizeof outcome) == sizeof outcome;
  ::close(ends[0]);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // The child was killed and reaped above whether or not it answered, so a call stuck in a wait
  // leaves no process behind.
  return answered ? std::optional(outcome) : std::nullopt;
}

// A FIFO or a socket where a file is expected is refused at once, as Windows refuses what is
// not a file, however it is opened; nothing waits for the other end of a FIFO.
TEST_F(Files, WhatIsNotAFileIsRefusedWithoutWaiting) {
  // Opening a FIFO for reading with POSIX open waits until a writer appears. Each open is
  // therefore run through outcome_in_child.
  ASSERT_EQ(::mkfifo(on_drive("fifo").c_str(), 0600), 0);
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = on_drive("socket");
  // A path shorter than sun_path leaves room for the terminating zero that strcpy writes.
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socket_path.c_str());
  // Binding leaves a socket entry at that path in the drive folder.
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

  struct Case {
    DWORD access;
    DWORD disposition;
  };
  // The cases cover read, write, both, truncation, and a plain open for writing.
  constexpr std::array cases{Case{GENERIC_READ, OPEN_EXISTING}, Case{GENERIC_WRITE, CREATE_ALWAYS},
                             Case{GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS}, Case{GENERIC_WRITE, TRUNCATE_EXISTING},
                             Case{GENERIC_WRITE, OPEN_EXISTING}};
  for (const char* path : {"C:\\fifo", "C:\\socket"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(path) + " access " + std::to_string(c.access) + " disposition " +
                   std::to_string(c.disposition));
      // The call runs in the forked child, so any handle it opens ends with that child.
      const auto outcome = outcome_in_child([&] {
        const HANDLE file = open(path, c.access, c.disposition);
        return Outcome{file != INVALID_HANDLE_VALUE, GetLastError()};
      });
      ASSERT_TRUE(outcome.has_value()) << "the open waited";
      EXPECT_EQ(*outcome, (Outcome{false, ERROR_ACCESS_DENIED}));
    }
    // A copy from either one is refused at once as well, and no copy is left behind.
    const auto copied = outcome_in_child([&] { return Outcome{CopyFileA(path, "C:\\copy", FALSE) != FALSE, GetLastError()}; });
    ASSERT_TRUE(copied.has_value()) << "the copy waited";
    EXPECT_EQ(*copied, (Outcome{false, ERROR_ACCESS_DENIED}));
  }
  ::close(listener);
  EXPECT_FALSE(exists(on_drive("copy")));
}

// Beyond the process's file-size limit a write fails as on a full disk, with what fitted
// written; the process is not ended by a signal.
TEST_F(Files, WriteBeyondTheFileSizeLimitFailsAsOnAFullDisk) {
  // Both the soft and the hard limit are 4096 bytes. Under POSIX, a write that crosses
  // RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. The child would then never
  // answer, and outcome would be empty.
  const auto outcome = outcome_in_child([] {
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const HANDLE file = open("C:\\big.bin", GENERIC_WRITE, CREATE_ALWAYS);
    const std::string bytes(8192, 'x');
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    const DWORD error = GetLastError();
    CloseHandle(file);
    // succeeded is true if the write claimed success or the count is not 4096. The expected false
    // therefore needs both a failure and exactly the 4096 bytes that fit.
    return Outcome{ok != FALSE || written != 4096, error};
  });
  ASSERT_TRUE(outcome.has_value()) << "the process ended";
  EXPECT_EQ(*outcome, (Outcome{false, ERROR_DISK_FULL}));
}

// An abrupt end takes away what the process made and has not removed, and nothing else:
// not a file it only opened, not what took the place of a file it made and deleted.
TEST_F(Files, UnfinishedFilesAreTheOnesThisProcessMade) {
  // The process makes made\created and replaced, and opens made\open with OPEN_ALWAYS, where it is
  // new. existing is made on the host and only opened. replaced is then deleted and rewritten from
  // the host side.
  ASSERT_TRUE(CreateDirectoryA("C:\\made", nullptr));
  for (const char* path : {"C:\\made\\created", "C:\\replaced"}) {
    const HANDLE file = open(path, GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
  }
  const HANDLE opened = open("C:\\made\\open", GENERIC_WRITE | GENERIC_READ, OPEN_ALWAYS);
  ASSERT_NE(opened, INVALID_HANDLE_VALUE);
  write_host_file(on_drive("existing"), "kept");
  const HANDLE existing = open("C:\\existing", GENERIC_WRITE | GENERIC_READ, OPEN_ALWAYS);
  ASSERT_NE(existing, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(DeleteFileA("C:\\replaced"));
  write_host_file(on_drive("replaced"), "someone else's");

  // The cleanup must take away C:\made along with the files made in it. It must leave the
  // host-written existing and replaced untouched.
  tavolin::x11::remove_unfinished_files();
  EXPECT_FALSE(exists(on_drive("made")));
  EXPECT_EQ(read_host_file(on_drive("existing")), "kept");
  EXPECT_EQ(read_host_file(on_drive("replaced")), "someone else's");
  // These handles are closed only after the cleanup, so the cleanup is also shown to act on a file
  // that is still open.
  CloseHandle(opened);
  CloseHandle(existing);
}

}  // namespace
}  // namespace tavolin::test
