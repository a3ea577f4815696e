// A window of another Windows process for the Wine stage, as a screen-saver host or a
// program that takes the foreground. It prints "hwnd <n>" once its window stands.
//   host_window preview close     a 152x112 client area; asked to close (WM_CLOSE, from the
//                                 test), it sends WM_CLOSE to its child instead, prints
//                                 "closed <answer> <children left>" and stays open
//   host_window preview destroy   the same window; asked to close, it destroys its window
//                                 and ends
//   host_window foreground        a window that takes the foreground
// It ends when its window is destroyed, or after two minutes.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

constexpr UINT_PTR kLifeTimer = 1;
constexpr UINT kLifetime = 120000;  // ms

int child_count(HWND parent) {
  int count = 0;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) ++count;
  return count;
}

// The host's own WM_CLOSE to the box lent to it; the answer and what is left are printed.
void close_child(HWND window) {
  const HWND child = GetWindow(window, GW_CHILD);
  const LRESULT answer = child != nullptr ? SendMessageA(child, WM_CLOSE, 0, 0) : -1;
  std::printf("closed %lld %d\n", static_cast<long long>(answer), child_count(window));
  std::fflush(stdout);
}

LRESULT CALLBACK host_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      // GWLP_USERDATA is 1 for a host that passes the close request on to its child.
      if (GetWindowLongPtrA(window, GWLP_USERDATA) == 1) close_child(window);
      else DestroyWindow(window);
      return 0;
    case WM_TIMER:
      if (wparam == kLifeTimer) DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wparam, lparam);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const std::string action = argc > 2 ? argv[2] : "";
  const bool valid = mode == "foreground" || (mode == "preview" && (action == "close" || action == "destroy"));
  if (!valid) return 2;

  WNDCLASSA window_class{};
  window_class.lpfnWndProc = host_procedure;
  window_class.hInstance = GetModuleHandleA(nullptr);
  window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  window_class.lpszClassName = "TavolinTestHost";
  RegisterClassA(&window_class);

  const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  RECT place{0, 0, 152, 112};
  AdjustWindowRect(&place, style, FALSE);
  const HWND window = CreateWindowA("TavolinTestHost", "Tavolin test host", style, 40, 40,
                                    place.right - place.left, place.bottom - place.top, nullptr,
                                    nullptr, window_class.hInstance, nullptr);
  if (window == nullptr) return 1;
  SetWindowLongPtrA(window, GWLP_USERDATA, action == "close" ? 1 : 0);
  ShowWindow(window, SW_SHOW);
  if (mode == "foreground") {
    SetForegroundWindow(window);
    SetActiveWindow(window);
  }
  SetTimer(window, kLifeTimer, kLifetime, nullptr);
  std::printf("hwnd %llu\n", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window)));
  std::fflush(stdout);

  MSG message{};
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}
