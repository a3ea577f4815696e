// kernel32's files and folders on Windows paths (drive C: is the user's private folder, see
// drive_c.cpp): open files as handles in the layer's table, read, write, seek, size, close;
// delete, make and remove folders, attributes, copy (whole or not at all) and move. No open
// ever waits: only regular files are opened. The files and folders this process made and has
// not removed are remembered, so that an abrupt end can take them away.
#include "platform/x11/api_kernel32.h"
#include "platform/x11/paths.h"
#include "platform/x11/sync.h"
#include "platform/x11/never_destroyed.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <vector>

namespace {

using tavolin::x11::PathResolution;
using tavolin::x11::read_fully;
using tavolin::x11::resolve_path;
using tavolin::x11::ResolvedPath;
using tavolin::x11::UniqueFd;
using tavolin::x11::windows_error_from_errno;

// The open files, each owned by its record; handles count up so that a closed handle is not
// soon taken for a new one.
class FileTable {
 public:
  HANDLE add(UniqueFd file) {
    const std::lock_guard lock(mutex_);
    next_ += 4;
    files_.emplace(next_, std::move(file));
    return reinterpret_cast<HANDLE>(next_);
  }

  int descriptor(HANDLE handle) const {
    const std::lock_guard lock(mutex_);
    const auto found = files_.find(reinterpret_cast<std::uintptr_t>(handle));
    return found == files_.end() ? -1 : found->second.get();
  }

  UniqueFd take(HANDLE handle) {
    const std::lock_guard lock(mutex_);
    const auto found = files_.find(reinterpret_cast<std::uintptr_t>(handle));
    if (found == files_.end()) return UniqueFd();
    UniqueFd file = std::move(found->second);
    files_.erase(found);
    return file;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::uintptr_t, UniqueFd> files_;
  std::uintptr_t next_ = 0x100;
};

FileTable& open_files() {
  static tavolin::x11::NeverDestroyed<FileTable> table;
  return table.get();
}

// The files and folders this process made (created or truncated a file, made a folder) and
// has not deleted or removed since, each known by its folder, its name and its identity, so
// that only the very entry that was made is ever taken away.
class MadeEntries {
 public:
  void add(const ResolvedPath& path, const struct stat& info) {
    const std::lock_guard lock(mutex_);
    UniqueFd folder(path.folder.valid() ? ::fcntl(path.folder.get(), F_DUPFD_CLOEXEC, 0) : -1);
    if (path.folder.valid() && !folder.valid()) return;
    entries_.push_back(Entry{std::move(folder), path.name, info.st_dev, info.st_ino, S_ISDIR(info.st_mode)});
  }

  void forget(const struct stat& info) {
    const std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const Entry& entry) { return entry.device == info.st_dev && entry.inode == info.st_ino; });
  }

  // Newest first, so files go before the folders that hold them; a folder goes only when empty.
  void remove_all() {
    const std::lock_guard lock(mutex_);
    for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
      const int at = entry->folder.valid() ? entry->folder.get() : AT_FDCWD;
      struct stat info{};
      if (::fstatat(at, entry->name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || info.st_dev != entry->device ||
          info.st_ino != entry->inode) {
        continue;
      }
      ::unlinkat(at, entry->name.c_str(), entry->is_folder ? AT_REMOVEDIR : 0);
    }
    entries_.clear();
  }

 private:
  struct Entry {
    UniqueFd folder;  // invalid for a host path, which is then absolute or relative to the working folder
    std::string name;
    dev_t device = 0;
    ino_t inode = 0;
    bool is_folder = false;
  };
  std::mutex mutex_;
  std::vector<Entry> entries_;
};

MadeEntries& made_entries() {
  static tavolin::x11::NeverDestroyed<MadeEntries> entries;
  return entries.get();
}

// What is at `path` now, without following a last symbolic link; nothing when nothing is.
std::optional<struct stat> entry_at(const ResolvedPath& path) {
  struct stat info{};
  if (::fstatat(path.at(), path.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return info;
}

BOOL fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// The Windows error of an errno met at `path`. A missing host path is told apart as on
// Windows: the file itself (ERROR_FILE_NOT_FOUND) or a folder on its way
// (ERROR_PATH_NOT_FOUND); on drive C: the folders on the way were opened already.
DWORD error_at(const ResolvedPath& path, int error) {
  if (error != ENOENT || path.on_drive_c) return windows_error_from_errno(error);
  const auto slash = path.name.find_last_of('/');
  if (slash == std::string::npos) return ERROR_FILE_NOT_FOUND;
  const std::string folder = slash == 0 ? std::string("/") : path.name.substr(0, slash);
  struct stat info{};
  const bool folder_there = ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  return folder_there ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

BOOL fail_at(const ResolvedPath& path, int error) { return fail(error_at(path, error)); }

// The path resolved, or FALSE with the error set.
bool resolve(LPCSTR windows_path, ResolvedPath& resolved) {
  PathResolution resolution = resolve_path(windows_path);
  if (resolution.error != ERROR_SUCCESS) {
    SetLastError(resolution.error);
    return false;
  }
  resolved = std::move(resolution.path);
  return true;
}

int open_flags(DWORD access) {
  const bool reading = (access & GENERIC_READ) != 0;
  const bool writing = (access & GENERIC_WRITE) != 0;
  if (reading && writing) return O_RDWR;
  return writing ? O_WRONLY : O_RDONLY;
}

// The regular file at `path` and nothing else, opened without waiting (see
// open_regular_file): whatever is not a regular file is refused with EACCES, as Windows
// refuses to open a folder or a device as a file (ERROR_ACCESS_DENIED). On drive C: never
// through a symbolic link.
UniqueFd open_regular_file(const ResolvedPath& path, int flags, mode_t mode = 0) {
  return tavolin::x11::open_regular_file(path.at(), path.name.c_str(), flags | path.open_nofollow(), mode);
}

// Opens an existing file (flags without O_CREAT), or makes a new one when `create` and none
// is there; `existed` tells which.
UniqueFd open_or_create(const ResolvedPath& path, int flags, bool create, mode_t mode,
                        bool& existed) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    UniqueFd file = open_regular_file(path, flags);
    if (file.valid() || errno != ENOENT || !create) {
      existed = file.valid();
      return file;
    }
    file = open_regular_file(path, flags | O_CREAT | O_EXCL, mode);
    if (file.valid() || errno != EEXIST) {
      existed = false;
      return file;
    }
  }
  errno = EEXIST;
  return UniqueFd();
}

bool write_fully(int file, const void* buffer, std::size_t wanted, std::size_t& done) {
  done = 0;
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  while (done < wanted) {
    const ssize_t n = ::write(file, bytes + done, wanted - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A name beside the target that no file has yet, opened for writing.
UniqueFd create_temporary_beside(const ResolvedPath& target, mode_t mode, std::string& name) {
  const auto slash = target.name.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.name.substr(0, slash + 1);
  const std::string leaf = slash == std::string::npos ? target.name : target.name.substr(slash + 1);
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = folder + "." + leaf + ".copy-" + std::to_string(random());
    UniqueFd file(::openat(target.at(), name.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (file.valid() || errno != EEXIST) return file;
  }
  return UniqueFd();
}

bool copy_contents(int from, int to) {
  std::array<unsigned char, 65536> buffer{};
  for (;;) {
    std::size_t got = 0;
    if (!read_fully(from, buffer.data(), buffer.size(), got)) return false;
    if (got == 0) return true;
    std::size_t done = 0;
    if (!write_fully(to, buffer.data(), got, done)) return false;
  }
}

// Renames over the target, or only when no target is there (then EEXIST when one is).
int rename_into_place(const ResolvedPath& from, const ResolvedPath& to, bool replace) {
  if (replace) return ::renameat(from.at(), from.name.c_str(), to.at(), to.name.c_str());
  if (::renameat2(from.at(), from.name.c_str(), to.at(), to.name.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // A file system without RENAME_NOREPLACE: link and unlink keep the same guarantee for files.
  if (::linkat(from.at(), from.name.c_str(), to.at(), to.name.c_str(), 0) != 0) return -1;
  ::unlinkat(from.at(), from.name.c_str(), 0);
  return 0;
}

}  // namespace

HANDLE CreateFileA(LPCSTR fileName, DWORD access, DWORD /*shareMode*/, LPVOID /*security*/,
                   DWORD creationDisposition, DWORD /*flags*/, HANDLE /*templateFile*/) {
  int flags = open_flags(access);
  bool create = false;
  switch (creationDisposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_TRUNC; create = true; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: create = true; break;
    case TRUNCATE_EXISTING:
      if ((access & GENERIC_WRITE) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
      }
      flags |= O_TRUNC;
      break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
  }
  ResolvedPath path;
  if (!resolve(fileName, path)) return INVALID_HANDLE_VALUE;

  const mode_t mode = path.on_drive_c ? 0600 : 0666;
  if ((access & GENERIC_WRITE) != 0) tavolin::x11::let_writes_beyond_the_size_limit_fail();
  bool existed = false;
  UniqueFd file;
  if (creationDisposition == CREATE_NEW) {
    file = open_regular_file(path, flags | O_NOFOLLOW, mode);
  } else {
    file = open_or_create(path, flags, create, mode, existed);
  }
  if (!file.valid()) {
    const int error = errno;
    SetLastError(error == EEXIST ? ERROR_FILE_EXISTS : error_at(path, error));
    return INVALID_HANDLE_VALUE;
  }
  const bool made = creationDisposition == CREATE_NEW || creationDisposition == CREATE_ALWAYS ||
                    (creationDisposition == OPEN_ALWAYS && !existed);
  struct stat info{};
  if (made && ::fstat(file.get(), &info) == 0) made_entries().add(path, info);
  SetLastError(existed && create ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return open_files().add(std::move(file));
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPVOID overlapped) {
  if (read) *read = 0;
  if (overlapped != nullptr || (buffer == nullptr && toRead > 0)) return fail(ERROR_INVALID_PARAMETER);
  const int descriptor = open_files().descriptor(file);
  if (descriptor < 0) return fail(ERROR_INVALID_HANDLE);
  std::size_t got = 0;
  const bool ok = read_fully(descriptor, buffer, toRead, got);
  if (read) *read = static_cast<DWORD>(got);
  if (!ok) return fail(errno == EBADF ? ERROR_ACCESS_DENIED : ERROR_READ_FAULT);
  return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPVOID overlapped) {
  if (written) *written = 0;
  if (overlapped != nullptr || (buffer == nullptr && toWrite > 0)) return fail(ERROR_INVALID_PARAMETER);
  const int descriptor = open_files().descriptor(file);
  if (descriptor < 0) return fail(ERROR_INVALID_HANDLE);
  std::size_t done = 0;
  const bool ok = write_fully(descriptor, buffer, toWrite, done);
  if (written) *written = static_cast<DWORD>(done);
  if (!ok) {
    const int error = errno;
    if (error == EBADF) return fail(ERROR_ACCESS_DENIED);
    if (error == ENOSPC || error == EDQUOT || error == EFBIG) return fail(ERROR_DISK_FULL);
    return fail(ERROR_WRITE_FAULT);
  }
  return TRUE;
}

// Without `distanceHigh` the distance is a signed 32-bit number and the new position must
// fit 32 bits; with it, the two form one signed 64-bit distance.
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD moveMethod) {
  const int descriptor = open_files().descriptor(file);
  if (descriptor < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_SET_FILE_POINTER;
  }
  int whence = SEEK_SET;
  switch (moveMethod) {
    case FILE_BEGIN: whence = SEEK_SET; break;
    case FILE_CURRENT: whence = SEEK_CUR; break;
    case FILE_END: whence = SEEK_END; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_SET_FILE_POINTER;
  }
  std::int64_t offset = distance;
  if (distanceHigh) {
    offset = static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<DWORD>(*distanceHigh)) << 32) |
                                       static_cast<DWORD>(distance));
  }
  std::int64_t base = 0;
  if (whence != SEEK_SET) {
    struct stat info{};
    const off_t current = ::lseek(descriptor, 0, SEEK_CUR);
    if (current < 0 || ::fstat(descriptor, &info) != 0) {
      SetLastError(ERROR_INVALID_HANDLE);
      return INVALID_SET_FILE_POINTER;
    }
    base = whence == SEEK_CUR ? current : info.st_size;
  }
  std::int64_t target = 0;
  if (__builtin_add_overflow(base, offset, &target)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (target < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return INVALID_SET_FILE_POINTER;
  }
  if (!distanceHigh && target > 0xFFFFFFFELL) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (::lseek(descriptor, static_cast<off_t>(target), SEEK_SET) < 0) {
    SetLastError(windows_error_from_errno(errno));
    return INVALID_SET_FILE_POINTER;
  }
  if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<std::uint64_t>(target) >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(static_cast<std::uint64_t>(target) & 0xFFFFFFFFu);
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh) {
  const int descriptor = open_files().descriptor(file);
  struct stat info{};
  if (descriptor < 0 || ::fstat(descriptor, &info) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_FILE_SIZE;
  }
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

BOOL CloseHandle(HANDLE handle) {
  if (tavolin::x11::close_sync_handle(handle)) return TRUE;
  UniqueFd file = open_files().take(handle);
  if (!file.valid()) return fail(ERROR_INVALID_HANDLE);
  if (::close(file.release()) != 0 && errno != EINTR) return fail(ERROR_WRITE_FAULT);
  return TRUE;
}

BOOL DeleteFileA(LPCSTR fileName) {
  ResolvedPath path;
  if (!resolve(fileName, path)) return FALSE;
  const auto deleted = entry_at(path);
  if (::unlinkat(path.at(), path.name.c_str(), 0) != 0) return fail_at(path, errno);
  if (deleted) made_entries().forget(*deleted);
  return TRUE;
}

BOOL CreateDirectoryA(LPCSTR pathName, LPVOID /*security*/) {
  ResolvedPath path;
  if (!resolve(pathName, path)) return FALSE;
  if (::mkdirat(path.at(), path.name.c_str(), 0700) != 0) {
    const int error = errno;
    return fail(error == ENOENT ? ERROR_PATH_NOT_FOUND : windows_error_from_errno(error));
  }
  if (const auto made = entry_at(path)) made_entries().add(path, *made);
  return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR pathName) {
  ResolvedPath path;
  if (!resolve(pathName, path)) return FALSE;
  if (path.on_drive_c && path.name == ".") return fail(ERROR_ACCESS_DENIED);
  const auto removed = entry_at(path);
  if (::unlinkat(path.at(), path.name.c_str(), AT_REMOVEDIR) != 0) {
    const int error = errno;
    if (error == EEXIST || error == ENOTEMPTY) return fail(ERROR_DIR_NOT_EMPTY);
    if (error == ENOTDIR) return fail(ERROR_DIRECTORY);
    return fail_at(path, error);
  }
  if (removed) made_entries().forget(*removed);
  return TRUE;
}

DWORD GetFileAttributesA(LPCSTR fileName) {
  ResolvedPath path;
  if (!resolve(fileName, path)) return INVALID_FILE_ATTRIBUTES;
  struct stat info{};
  if (::fstatat(path.at(), path.name.c_str(), &info, path.stat_nofollow()) != 0) {
    SetLastError(error_at(path, errno));
    return INVALID_FILE_ATTRIBUTES;
  }
  if (S_ISLNK(info.st_mode)) {  // only on drive C:, where links are never followed
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_FILE_ATTRIBUTES;
  }
  if (S_ISDIR(info.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  return (info.st_mode & S_IWUSR) == 0 ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
}

// The copy is written beside the target under a name of its own and renamed over it when
// whole, so a failed copy leaves the old target as it was. The copy keeps the source's
// permission bits (on drive C: only the owner's).
BOOL CopyFileA(LPCSTR existingFileName, LPCSTR newFileName, BOOL failIfExists) {
  ResolvedPath source_path;
  ResolvedPath target_path;
  if (!resolve(existingFileName, source_path) || !resolve(newFileName, target_path)) return FALSE;

  const UniqueFd source = open_regular_file(source_path, O_RDONLY);
  struct stat info{};
  if (!source.valid()) return fail_at(source_path, errno);
  if (::fstat(source.get(), &info) != 0) return fail(ERROR_ACCESS_DENIED);
  tavolin::x11::let_writes_beyond_the_size_limit_fail();
  if (failIfExists) {
    struct stat existing{};
    if (::fstatat(target_path.at(), target_path.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0)
      return fail(ERROR_FILE_EXISTS);
  }

  const mode_t mode = target_path.on_drive_c ? (info.st_mode & 0700) | 0600 : info.st_mode & 0777;
  ResolvedPath temporary;
  temporary.on_drive_c = target_path.on_drive_c;
  UniqueFd copy = create_temporary_beside(target_path, mode, temporary.name);
  if (!copy.valid()) {
    const int error = errno;
    return fail(error == ENOENT ? ERROR_PATH_NOT_FOUND : windows_error_from_errno(error));
  }
  if (target_path.folder.valid()) temporary.folder = UniqueFd(::dup(target_path.folder.get()));

  const bool whole = copy_contents(source.get(), copy.get()) && ::fsync(copy.get()) == 0 &&
                     ::close(copy.release()) == 0;
  const int copy_error = errno;
  if (!whole || rename_into_place(temporary, target_path, !failIfExists) != 0) {
    const int error = whole ? errno : copy_error;
    ::unlinkat(temporary.at(), temporary.name.c_str(), 0);
    if (error == EEXIST) return fail(ERROR_FILE_EXISTS);
    if (error == ENOSPC || error == EDQUOT || error == EFBIG) return fail(ERROR_DISK_FULL);
    return fail(whole ? windows_error_from_errno(error) : ERROR_WRITE_FAULT);
  }
  return TRUE;
}

BOOL MoveFileExA(LPCSTR existingFileName, LPCSTR newFileName, DWORD flags) {
  ResolvedPath from;
  ResolvedPath to;
  if (!resolve(existingFileName, from) || !resolve(newFileName, to)) return FALSE;
  const bool replace = (flags & MOVEFILE_REPLACE_EXISTING) != 0;
  if (rename_into_place(from, to, replace) != 0) {
    const int error = errno;
    struct stat info{};
    const bool source_there = ::fstatat(from.at(), from.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    if (error == ENOENT && source_there) return fail(ERROR_PATH_NOT_FOUND);  // the target's folder
    return fail_at(from, error);
  }
  return TRUE;
}

namespace tavolin::x11 {

void remove_unfinished_files() { made_entries().remove_all(); }

}  // namespace tavolin::x11
