// Windows-side probe for the Wine stage: answers questions about windows of other processes
// in plain "name value" lines on stdout, and sends them messages.
//   probe find <caption>       hwnd of the top-level window with that caption (0: none)
//   probe wait <caption> <s>   waits up to s seconds for that window to be visible: its hwnd,
//                              then its tree as first seen
//   probe window <hwnd>        place, client size, flags, X window of a top-level window
//   probe children <hwnd>      one line per direct child: hwnd, class, visible, place
//   probe tree <hwnd>          the same for every descendant, the depth first on the line
//   probe foreground           the foreground window
//   probe list                 every top-level window: hwnd, visible, caption
//   probe close <hwnd>         posts WM_CLOSE
//   probe dialog <title>       the text of a dialog box with that title (0 lines: none)
//   probe press-ok <title>     clicks the OK button of that dialog box
//   probe resources <file>     a program file's version, names, string 1 and icon sizes
// Exit status 0 when the window asked for exists, 1 otherwise, 2 for a usage error.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

HWND handle_from(const char* text) {
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::strtoull(text, nullptr, 0)));
}

unsigned long long number_of(HWND window) {
  return static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window));
}

int print_window(HWND window) {
  if (!IsWindow(window)) return 1;
  RECT place{};
  RECT client{};
  GetWindowRect(window, &place);
  GetClientRect(window, &client);
  const LONG_PTR ex_style = GetWindowLongPtrA(window, GWL_EXSTYLE);
  std::printf("rect %ld %ld %ld %ld\n", place.left, place.top, place.right - place.left,
              place.bottom - place.top);
  std::printf("client %ld %ld\n", client.right, client.bottom);
  std::printf("visible %d\n", IsWindowVisible(window) ? 1 : 0);
  std::printf("topmost %d\n", (ex_style & WS_EX_TOPMOST) ? 1 : 0);
  std::printf("toolwindow %d\n", (ex_style & WS_EX_TOOLWINDOW) ? 1 : 0);
  std::printf("appwindow %d\n", (ex_style & WS_EX_APPWINDOW) ? 1 : 0);
  std::printf("owner %llu\n", number_of(GetWindow(window, GW_OWNER)));
  // Wine keeps the X window of a top-level window in this property.
  std::printf("xwindow %llu\n", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(
                                    GetPropA(window, "__wine_x11_whole_window"))));
  return 0;
}

void print_children(HWND parent, int depth, bool all_levels) {
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    char class_name[128] = {};
    GetClassNameA(child, class_name, sizeof class_name);
    RECT place{};
    GetWindowRect(child, &place);
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&place), 2);
    if (all_levels) std::printf("%d ", depth);
    std::printf("child %llu %s %d %ld %ld %ld %ld\n", number_of(child), class_name,
                IsWindowVisible(child) ? 1 : 0, place.left, place.top, place.right - place.left,
                place.bottom - place.top);
    if (all_levels) print_children(child, depth + 1, true);
  }
}

int wait_visible(const char* caption, const char* seconds) {
  const DWORD limit = static_cast<DWORD>(std::atoi(seconds)) * 1000;
  const DWORD start = GetTickCount();
  for (;;) {
    const HWND window = FindWindowA(nullptr, caption);
    if (window != nullptr && IsWindowVisible(window)) {
      std::printf("hwnd %llu\n", number_of(window));
      print_children(window, 0, true);
      return 0;
    }
    if (GetTickCount() - start >= limit) return 1;
    Sleep(50);
  }
}

BOOL CALLBACK print_top_level(HWND window, LPARAM) {
  char caption[256] = {};
  GetWindowTextA(window, caption, sizeof caption);
  std::printf("window %llu %d %s\n", number_of(window), IsWindowVisible(window) ? 1 : 0, caption);
  return TRUE;
}

HWND dialog_titled(const char* title) { return FindWindowA("#32770", title); }

int print_dialog(const char* title) {
  const HWND dialog = dialog_titled(title);
  if (dialog == nullptr) return 1;
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    char class_name[64] = {};
    GetClassNameA(child, class_name, sizeof class_name);
    char text[1024] = {};
    GetWindowTextA(child, text, sizeof text);
    if (text[0] == '\0') continue;
    std::string line = text;
    for (char& c : line)
      if (c == '\r' || c == '\n') c = ' ';
    std::printf("%s %s\n", class_name, line.c_str());
  }
  return 0;
}

int press_ok(const char* title) {
  const HWND dialog = dialog_titled(title);
  if (dialog == nullptr) return 1;
  const HWND ok = GetDlgItem(dialog, IDOK);
  if (ok == nullptr) return 1;
  PostMessageA(ok, BM_CLICK, 0, 0);
  return 0;
}

std::string version_string(const std::vector<char>& info, const char* name) {
  // The first language block listed, as Explorer shows it.
  struct Translation {
    WORD language;
    WORD code_page;
  };
  Translation* translation = nullptr;
  UINT size = 0;
  if (!VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                      &size) || size < sizeof(Translation)) {
    return {};
  }
  char path[128] = {};
  std::snprintf(path, sizeof path, "\\StringFileInfo\\%04x%04x\\%s", translation->language,
                translation->code_page, name);
  char* value = nullptr;
  if (!VerQueryValueA(info.data(), path, reinterpret_cast<void**>(&value), &size) || size == 0) return {};
  return value;
}

BOOL CALLBACK print_icon_group(HMODULE module, LPCSTR, LPSTR name, LONG_PTR) {
  const HRSRC found = FindResourceA(module, name, MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
  const auto* group = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
  if (group == nullptr) return TRUE;
  // GRPICONDIR: reserved, type, count (16 bits each), then 14-byte entries (width, height ...).
  const WORD count = static_cast<WORD>(group[4] | (group[5] << 8));
  std::printf("icons");
  for (WORD i = 0; i < count; ++i) {
    const BYTE* entry = group + 6 + 14 * i;
    std::printf(" %dx%d", entry[0] == 0 ? 256 : entry[0], entry[1] == 0 ? 256 : entry[1]);
  }
  std::printf("\n");
  return FALSE;
}

int print_resources(const char* file) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(file, &ignored);
  if (size != 0) {
    std::vector<char> info(size);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixed_size = 0;
    if (GetFileVersionInfoA(file, 0, size, info.data()) &&
        VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &fixed_size) && fixed != nullptr) {
      std::printf("version %d.%d.%d.%d\n", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                  HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
      std::printf("product %s\n", version_string(info, "ProductName").c_str());
      std::printf("description %s\n", version_string(info, "FileDescription").c_str());
      std::printf("file_version %s\n", version_string(info, "FileVersion").c_str());
    }
  }
  const HMODULE module = LoadLibraryExA(file, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (module == nullptr) return 1;
  char text[256] = {};
  if (LoadStringA(module, 1, text, sizeof text) > 0) std::printf("string1 %s\n", text);
  EnumResourceNamesA(module, MAKEINTRESOURCEA(14), print_icon_group, 0);
  FreeLibrary(module);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string command = argv[1];
  const char* argument = argc > 2 ? argv[2] : nullptr;
  int status = 2;
  if (command == "foreground") {
    std::printf("foreground %llu\n", number_of(GetForegroundWindow()));
    status = 0;
  } else if (command == "list") {
    EnumWindows(print_top_level, 0);
    status = 0;
  } else if (argument == nullptr) {
    status = 2;
  } else if (command == "find") {
    const HWND window = FindWindowA(nullptr, argument);
    std::printf("hwnd %llu\n", number_of(window));
    status = window != nullptr ? 0 : 1;
  } else if (command == "window") {
    status = print_window(handle_from(argument));
  } else if (command == "wait" && argc > 3) {
    status = wait_visible(argument, argv[3]);
  } else if (command == "children" || command == "tree") {
    const HWND parent = handle_from(argument);
    status = IsWindow(parent) ? 0 : 1;
    if (status == 0) print_children(parent, 0, command == "tree");
  } else if (command == "close") {
    status = PostMessageA(handle_from(argument), WM_CLOSE, 0, 0) ? 0 : 1;
  } else if (command == "dialog") {
    status = print_dialog(argument);
  } else if (command == "press-ok") {
    status = press_ok(argument);
  } else if (command == "resources") {
    status = print_resources(argument);
  }
  std::fflush(stdout);
  return status;
}
