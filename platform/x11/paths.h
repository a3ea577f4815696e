// Where the layer keeps the user's things and how a Windows path reaches a host file: the
// private drive-C folder (never reached through a symbolic link), the per-user folders of
// the XDG base-directory rules, owned descriptors, regular files opened without waiting and
// read within a bound, and the Windows error codes of errno. Internal to platform/x11.
#pragma once

#include "platform/x11/api_types.h"

#include <fcntl.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tavolin::x11 {

// An owned file descriptor, closed when it goes.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd();

  bool valid() const { return fd_ >= 0; }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_ = -1;
};

// The per-user path named by the environment variable `override_variable` when it is set
// and not empty; else $<xdg_variable>/<relative> when that is an absolute path; else
// <home>/<home_fallback>/<relative>. Empty when no home folder is known.
std::string user_path(const char* override_variable, const char* xdg_variable,
                      std::string_view home_fallback, std::string_view relative);

// Makes the folder and any missing parent, each new one with mode 0700. True when the
// folder stands afterwards (whoever made it).
bool make_private_folders(const std::string& path);

// Writes `contents` to `path` through a temporary file beside it (mode 0600) and rename(2),
// so a reader sees the old file or the new one, never a part. Makes the parent folders.
bool replace_file_privately(const std::string& path, std::string_view contents);

// Opens `name` in `folder` (a descriptor, or AT_FDCWD) when it is a regular file, and never
// waits: a FIFO, socket or device where a file is expected would wait for its other end, so
// the open does not wait (O_NONBLOCK) and whatever it finds that is not a regular file is
// refused with errno EACCES; a FIFO without a reader or a socket fails with ENXIO, refused
// the same way. The file is then blocking again for its reads and writes. `flags` and `mode`
// as for openat(2); O_CLOEXEC is added.
UniqueFd open_regular_file(int folder, const char* name, int flags, mode_t mode = 0);

// Reads into `buffer` until `wanted` bytes or the end of the file, again after a read(2)
// that a signal interrupted; `got` says how many came. False on a read error.
bool read_fully(int file, void* buffer, std::size_t wanted, std::size_t& got);

// The whole contents of the regular file at `path` (opened as open_regular_file does, a
// symbolic link followed), read without trusting the size it reports; nothing when it cannot
// be opened, is no regular file, holds more than `limit` bytes or cannot be read.
std::optional<std::string> read_regular_file(const std::string& path, std::size_t limit);

// The drive-C folder: $TAVOLIN_DRIVE_C, else $XDG_STATE_HOME/tavolin/drive_c, else
// ~/.local/state/tavolin/drive_c.
std::string drive_c_folder();

// A Windows path resolved for one operation. For a path on drive C: `folder` is the opened
// folder that holds the last component and `name` that component ("." for the drive's root);
// every folder on the way was opened without following a symbolic link. For a host path:
// no folder, `name` is the whole path with '\' turned into '/'.
struct ResolvedPath {
  UniqueFd folder;
  std::string name;
  bool on_drive_c = false;

  int at() const { return folder.valid() ? folder.get() : AT_FDCWD; }
  // O_NOFOLLOW on drive C:, so the last component is never a symbolic link there.
  int open_nofollow() const { return on_drive_c ? O_NOFOLLOW : 0; }
  int stat_nofollow() const { return on_drive_c ? AT_SYMLINK_NOFOLLOW : 0; }
};

struct PathResolution {
  ResolvedPath path;
  DWORD error = ERROR_SUCCESS;  // anything else: the path cannot be used
};

// "C:\a\b" or "c:/a/b" (any mix of separators) lies under the drive-C folder; "." and ".."
// are taken lexically, and a ".." above the drive's root is refused (ERROR_ACCESS_DENIED).
// Another drive letter or a "\\server" path gives ERROR_PATH_NOT_FOUND; a drive-C folder
// that is a symbolic link, belongs to another user or may be written by others gives
// ERROR_ACCESS_DENIED. Anything else is a host path.
PathResolution resolve_path(LPCSTR windows_path);

// Windows has no signal for a write beyond the file-size limit (RLIMIT_FSIZE): the write
// fails, and is reported as a full disk is. Called before anything is opened for writing.
void let_writes_beyond_the_size_limit_fail();

// Takes away, newest first, the files and folders that this process made through CreateFileA
// (created or truncated) and CreateDirectoryA and has not deleted or removed since (a folder
// only when empty): the work they were for is left unfinished when the process ends abruptly
// (the display connection lost). Only the very entries that were made are touched.
void remove_unfinished_files();

// The Windows error for an errno of a file operation. `last_component` tells an ENOENT of
// the file itself (ERROR_FILE_NOT_FOUND) from one of a folder on the way (ERROR_PATH_NOT_FOUND).
DWORD windows_error_from_errno(int error, bool last_component = true);

}  // namespace tavolin::x11
