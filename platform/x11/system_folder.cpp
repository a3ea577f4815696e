// kernel32's system folder: a folder of the user's, given as a host path ($TAVOLIN_SYSTEM_DIR,
// else $XDG_DATA_HOME/tavolin/system, else ~/.local/share/tavolin/system), made with mode
// 0700 on first use.
#include "platform/x11/api_kernel32.h"
#include "platform/x11/paths.h"

#include <cstring>

// Windows' answer: the length without the NUL when the path fits (and it is written), else
// the size needed with the NUL (and nothing is written).
UINT GetSystemDirectoryA(LPSTR buffer, UINT size) {
  std::string folder = tavolin::x11::user_path("TAVOLIN_SYSTEM_DIR", "XDG_DATA_HOME", ".local/share",
                                               "tavolin/system");
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return 0;
  }
  // A folder that cannot be made is still named: writing into it then fails and says so.
  tavolin::x11::make_private_folders(folder);
  const auto length = static_cast<UINT>(folder.size());
  if (buffer == nullptr || size <= length) return length + 1;
  std::memcpy(buffer, folder.c_str(), folder.size() + 1);
  return length;
}
