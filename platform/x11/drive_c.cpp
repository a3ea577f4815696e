// Drive C: as a private folder of the user, and the resolution of a Windows path to the
// folder and name that one file operation works on. On drive C: every folder is opened from
// the drive's root without following a symbolic link, so no link leads out of it.
#include "platform/x11/api_kernel32.h"
#include "platform/x11/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace tavolin::x11 {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool is_drive_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string without_trailing_slashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The components below the drive's root, "." dropped and ".." taken back; false when a
// ".." would climb above the root.
bool drive_components(std::string_view rest, std::vector<std::string>& components) {
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = start;
    while (end < rest.size() && !is_separator(rest[end])) ++end;
    const std::string_view part = rest.substr(start, end - start);
    if (part == "..") {
      if (components.empty()) return false;
      components.pop_back();
    } else if (!part.empty() && part != ".") {
      components.emplace_back(part);
    }
    start = end + 1;
  }
  return true;
}

bool is_symbolic_link(int folder, const char* name) {
  struct stat info{};
  return ::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

// The drive's root, made (0700) on first use. A root that is a symbolic link, no folder,
// another user's, or writable by group or others is refused.
DWORD open_drive_root(UniqueFd& root_folder) {
  const std::string root = without_trailing_slashes(drive_c_folder());
  if (root.empty()) return ERROR_PATH_NOT_FOUND;
  UniqueFd folder(::open(root.c_str(), kFolderFlags));
  if (!folder.valid() && errno == ENOENT) {
    const auto slash = root.find_last_of('/');
    if (slash != std::string::npos && slash > 0) make_private_folders(root.substr(0, slash));
    ::mkdir(root.c_str(), 0700);
    folder = UniqueFd(::open(root.c_str(), kFolderFlags));
  }
  if (!folder.valid()) {
    const int error = errno;
    if (error == ELOOP || error == ENOTDIR) return ERROR_ACCESS_DENIED;
    return windows_error_from_errno(error, false);
  }
  struct stat info{};
  const bool trusted = ::fstat(folder.get(), &info) == 0 && S_ISDIR(info.st_mode) &&
                       info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
  if (!trusted) return ERROR_ACCESS_DENIED;
  root_folder = std::move(folder);
  return ERROR_SUCCESS;
}

// Opens the folders on the way down from the drive's root, never through a symbolic link.
DWORD open_folders_on_the_way(UniqueFd& folder, const std::vector<std::string>& components) {
  for (std::size_t i = 0; i + 1 < components.size(); ++i) {
    const char* name = components[i].c_str();
    UniqueFd next(::openat(folder.get(), name, kFolderFlags));
    if (!next.valid()) {
      const int error = errno;
      if ((error == ELOOP || error == ENOTDIR) && is_symbolic_link(folder.get(), name))
        return ERROR_ACCESS_DENIED;
      return windows_error_from_errno(error, false);
    }
    folder = std::move(next);
  }
  return ERROR_SUCCESS;
}

PathResolution resolve_on_drive_c(std::string_view rest) {
  PathResolution result;
  result.path.on_drive_c = true;
  std::vector<std::string> components;
  if (!drive_components(rest, components)) {
    result.error = ERROR_ACCESS_DENIED;
    return result;
  }
  result.error = open_drive_root(result.path.folder);
  if (result.error == ERROR_SUCCESS)
    result.error = open_folders_on_the_way(result.path.folder, components);
  result.path.name = components.empty() ? std::string(".") : components.back();
  return result;
}

}  // namespace

std::string drive_c_folder() {
  return user_path("TAVOLIN_DRIVE_C", "XDG_STATE_HOME", ".local/state", "tavolin/drive_c");
}

PathResolution resolve_path(LPCSTR windows_path) {
  if (windows_path == nullptr) return {{}, ERROR_INVALID_PARAMETER};
  const std::string_view path(windows_path);
  if (path.empty()) return {{}, ERROR_PATH_NOT_FOUND};
  if (path.size() >= 2 && is_drive_letter(path[0]) && path[1] == ':') {
    if (path[0] != 'C' && path[0] != 'c') return {{}, ERROR_PATH_NOT_FOUND};
    return resolve_on_drive_c(path.substr(2));
  }
  ResolvedPath host;
  host.name = std::string(path);
  for (char& c : host.name)
    if (c == '\\') c = '/';
  return {std::move(host), ERROR_SUCCESS};
}

}  // namespace tavolin::x11
