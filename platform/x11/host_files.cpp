// The layer's host-file helpers: owned descriptors, the user's folders by the XDG
// base-directory rules, private folders and files replaced whole, regular files opened
// without waiting and read within a bound, and the Windows error code of an errno.
#include "platform/x11/api_kernel32.h"
#include "platform/x11/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <vector>

namespace tavolin::x11 {

// Skips a self-move, which would close the descriptor still held; otherwise it closes the old
// descriptor before taking the other's and leaves the other at -1, so one owner closes it.
UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {

std::string environment(const char* name) {
  const char* value = name ? std::getenv(name) : nullptr;
  return value ? std::string(value) : std::string();
}

// HOME wins when it is set and not empty, then the effective user's password entry; an empty
// result makes user_path return an empty path.
std::string home_folder() {
  if (std::string home = environment("HOME"); !home.empty()) return home;
  const passwd* entry = ::getpwuid(::geteuid());
  return entry && entry->pw_dir ? std::string(entry->pw_dir) : std::string();
}

std::string joined(std::string base, std::string_view relative) {
  if (relative.empty()) return base;
  if (base.empty() || base.back() != '/') base += '/';
  base += relative;
  return base;
}

std::string parent_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool is_folder(const std::string& path) {
  struct stat info{};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A short write resumes with the bytes left, and EINTR retries; any other error, EFBIG included,
// returns false.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

// An override variable is taken whole, without relative; an XDG variable counts only when it is
// absolute. Example: with the XDG variable unset, HOME "/home/u", fallback ".config" and relative
// "app", the result is "/home/u/.config/app".
std::string user_path(const char* override_variable, const char* xdg_variable,
                      std::string_view home_fallback, std::string_view relative) {
  if (std::string chosen = environment(override_variable); !chosen.empty()) return chosen;
  if (std::string xdg = environment(xdg_variable); !xdg.empty() && xdg.front() == '/')
    return joined(std::move(xdg), relative);
  std::string home = home_folder();
  if (home.empty()) return {};
  return joined(joined(std::move(home), home_fallback), relative);
}

bool make_private_folders(const std::string& path) {
  if (path.empty()) return false;
  // Each prefix up to a slash is created in turn. The search starts at the second character, so a
  // leading slash gives no empty prefix: "/a/b" tries "/a", then "/a/b".
  for (std::size_t end = path.find('/', 1); ; end = path.find('/', end + 1)) {
    const std::string prefix = path.substr(0, end);
    if (!prefix.empty() && ::mkdir(prefix.c_str(), 0700) != 0 && !is_folder(prefix)) return false;
    if (end == std::string::npos) break;
  }
  return is_folder(path);
}

// Ignoring SIGXFSZ, once per process, makes a write past the file-size limit fail with EFBIG
// instead of ending the process.
void let_writes_beyond_the_size_limit_fail() {
  [[maybe_unused]] static const bool ignored = std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
}

bool replace_file_privately(const std::string& path, std::string_view contents) {
  const std::string folder = parent_of(path);
  if (!make_private_folders(folder)) return false;
  let_writes_beyond_the_size_limit_fail();
  // The temporary sits beside the target, so the rename stays on one file system and replaces the
  // file in one step; readers see either the old contents or the new.
  std::string temporary = path + ".XXXXXX";
  UniqueFd file(::mkostemp(temporary.data(), O_CLOEXEC));  // mkostemp makes it 0600
  if (!file.valid()) return false;
  // fsync comes before the rename so the new bytes are stored before the name points at them;
  // release hands the descriptor to close, whose error counts, without a second close by the
  // destructor.
  const bool written = ::fchmod(file.get(), 0600) == 0 && write_all(file.get(), contents) &&
                       ::fsync(file.get()) == 0 && ::close(file.release()) == 0;
  if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

// O_NONBLOCK keeps the open of a FIFO or device from waiting; once fstat shows a regular file the
// flag is cleared so reads block normally, and anything else fails with EACCES.
UniqueFd open_regular_file(int folder, const char* name, int flags, mode_t mode) {
  UniqueFd file(::openat(folder, name, flags | O_NONBLOCK | O_CLOEXEC, mode));
  if (!file.valid()) {
    if (errno == ENXIO) errno = EACCES;
    return file;
  }
  struct stat info{};
  if (::fstat(file.get(), &info) != 0) return UniqueFd();
  const int status = ::fcntl(file.get(), F_GETFL);
  if (!S_ISREG(info.st_mode) || status < 0 || ::fcntl(file.get(), F_SETFL, status & ~O_NONBLOCK) != 0) {
    errno = EACCES;
    return UniqueFd();
  }
  return file;
}

// Stops short only at end of file; returns false only on a read error, with got still counting the
// bytes read before it.
bool read_fully(int file, void* buffer, std::size_t wanted, std::size_t& got) {
  got = 0;
  auto* bytes = static_cast<unsigned char*>(buffer);
  while (got < wanted) {
    const ssize_t n = ::read(file, bytes + got, wanted - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

std::optional<std::string> read_regular_file(const std::string& path, std::size_t limit) {
  const UniqueFd file = open_regular_file(AT_FDCWD, path.c_str(), O_RDONLY);
  struct stat info{};
  if (!file.valid() || ::fstat(file.get(), &info) != 0) return std::nullopt;
  // Room for the size the file has now and one byte more, grown while the file grows, up to
  // the limit and one byte, so a file past the limit is told without reading it whole.
  const auto now = static_cast<std::size_t>(std::max<off_t>(info.st_size, 0));
  std::string text(std::min(now, limit) + 1, '\0');
  std::size_t got = 0;
  for (;;) {
    std::size_t more = 0;
    if (!read_fully(file.get(), text.data() + got, text.size() - got, more)) return std::nullopt;
    got += more;
    // A short read means end of file; a full buffer of limit plus one bytes proves the file too
    // long. Example: a 200-byte file with limit 100 stops after 101 bytes.
    if (got < text.size() || text.size() > limit) break;
    // The room doubles, capped at limit plus one: a file that was empty at fstat starts with 1
    // byte, then 2, 4, 8 as it keeps yielding data.
    text.resize(std::min(text.size() * 2, limit + 1));
  }
  if (got > limit) return std::nullopt;
  text.resize(got);
  return text;
}

DWORD windows_error_from_errno(int error, bool last_component) {
  switch (error) {
    case 0: return ERROR_SUCCESS;
    // A missing final name gives file-not-found; a missing folder along the way gives
    // path-not-found.
    case ENOENT: return last_component ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case ELOOP:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
    case EBUSY: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    default: return ERROR_GEN_FAILURE;
  }
}

}  // namespace tavolin::x11
