// Windows-side probe for the Wine stage: answers questions about windows of other processes
// in plain "name value" lines on stdout, and sends them messages.
//   probe find <caption>       hwnd of the top-level window with that caption (0: none)
//   probe window <hwnd>        place, client size, flags, X window of a top-level window
//   probe children <hwnd>      one line per direct child: hwnd, class, visible, place
//   probe foreground           the foreground window
//   probe list                 every top-level window: hwnd, visible, caption
//   probe close <hwnd>         posts WM_CLOSE
//   probe dialog <title>       the text of a dialog box with that title (0 lines: none)
//   probe press-ok <title>     clicks the OK button of that dialog box
// Exit status 0 when the window asked for exists, 1 otherwise, 2 for a usage error.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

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

int print_children(HWND parent) {
  if (!IsWindow(parent)) return 1;
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    char class_name[128] = {};
    GetClassNameA(child, class_name, sizeof class_name);
    RECT place{};
    GetWindowRect(child, &place);
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&place), 2);
    std::printf("child %llu %s %d %ld %ld %ld %ld\n", number_of(child), class_name,
                IsWindowVisible(child) ? 1 : 0, place.left, place.top, place.right - place.left,
                place.bottom - place.top);
  }
  return 0;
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
  } else if (command == "children") {
    status = print_children(handle_from(argument));
  } else if (command == "close") {
    status = PostMessageA(handle_from(argument), WM_CLOSE, 0, 0) ? 0 : 1;
  } else if (command == "dialog") {
    status = print_dialog(argument);
  } else if (command == "press-ok") {
    status = press_ok(argument);
  }
  std::fflush(stdout);
  return status;
}
