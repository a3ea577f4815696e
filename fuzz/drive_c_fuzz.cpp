// Fuzzes the mapping of Windows paths onto drive C:: any path on drive C: resolves to a
// folder inside the drive's folder and one plain name, or is refused; no path, through the
// symbolic link that points out of the drive, opens a file outside it.
#include "fuzz_support.h"
#include "platform/win32.h"
#include "platform/x11/paths.h"

#include <string>

namespace {

const std::string kOutsideText = "outside the drive";

std::filesystem::path drive_root;

void make_drive() {
  namespace fs = std::filesystem;
  const fs::path drive = fuzz::drive_c();
  drive_root = fs::canonical(drive);
  fs::create_directories(drive / "a" / "b");
  std::ofstream(drive / "a" / "inside.txt") << "inside";
  std::ofstream(drive / "a" / "b" / "inside.txt") << "inside";
  const fs::path outside = fuzz::private_folder() / "outside";
  fs::create_directory(outside);
  std::ofstream(outside / "secret.txt") << kOutsideText;
  fs::create_directory_symlink(outside, drive / "link");
  fs::create_symlink(outside / "secret.txt", drive / "a" / "secret.txt");
}

std::string folder_of(int fd) {
  std::error_code failed;
  const std::filesystem::path target = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), failed);
  return failed ? std::string() : target.string();
}

bool inside_drive(const std::string& folder) {
  const std::string root = drive_root.string();
  return folder == root || (folder.size() > root.size() && folder.compare(0, root.size(), root) == 0 &&
                            folder[root.size()] == '/');
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  make_drive();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string path(reinterpret_cast<const char*>(data), size);
  path.resize(std::min(path.find('\0'), path.size()));
  const bool on_drive_c = path.size() >= 2 && (path[0] == 'C' || path[0] == 'c') && path[1] == ':';

  const tavolin::x11::PathResolution resolved = tavolin::x11::resolve_path(path.c_str());
  if (resolved.error == ERROR_SUCCESS && on_drive_c) {
    if (!resolved.path.on_drive_c || !resolved.path.folder.valid()) fuzz::finding("a drive path without its folder");
    if (!inside_drive(folder_of(resolved.path.folder.get()))) fuzz::finding("a folder outside the drive");
    const std::string& name = resolved.path.name;
    if (name.empty() || name == ".." || name.find('/') != std::string::npos || name.find('\\') != std::string::npos) {
      fuzz::finding("a name that is no plain name");
    }
  }
  if (!on_drive_c) return 0;  // host paths pass through unchanged; no host file is opened here

  (void)GetFileAttributesA(path.c_str());
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  char text[64] = {};
  DWORD read = 0;
  ReadFile(file, text, sizeof text - 1, &read, nullptr);
  CloseHandle(file);
  if (std::string(text, read) == kOutsideText) fuzz::finding("a file outside the drive was opened");
  return 0;
}
