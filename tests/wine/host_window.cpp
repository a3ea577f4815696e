// A window of another Windows process for the Wine stage, as a screen-saver host or a
// program that takes the foreground. It prints "hwnd <n>" once its window stands.
//   host_window preview close     a 152x112 client area; once a child arrives: WM_CLOSE to
//                                 it, then "closed <answer> <children left>"; stays open
//   host_window preview destroy   the same window; once a child arrives it destroys its
//                                 window and ends
//   host_window foreground        a window that takes the foreground
// It ends when its window is closed, or after two minutes.
#include <windows.h>

#include <cstdio>
#include <cstdint>
#include <string>

namespace {

constexpr UINT_PTR kWatchTimer = 1;
constexpr UINT kWatchInterval = 100;    // ms between looks for a child
constexpr DWORD kSettleTime = 1000;     // ms a child stays before the host acts
constexpr UINT_PTR kLifeTimer = 2;
constexpr UINT kLifetime = 120000;      // ms

// What the host does once a child arrives, kept with its window (GWLP_USERDATA).
struct HostState {
  std::string action;  // "close", "destroy" or empty
  DWORD child_seen_at = 0;
};

int child_count(HWND parent) {
  int count = 0;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) ++count;
  return count;
}

void act_on_child(HWND window, HostState& state) {
  const HWND child = GetWindow(window, GW_CHILD);
  if (child == nullptr) return;
  if (state.child_seen_at == 0) {
    state.child_seen_at = GetTickCount();
    return;
  }
  if (GetTickCount() - state.child_seen_at < kSettleTime) return;
  KillTimer(window, kWatchTimer);
  if (state.action == "close") {
    const LRESULT answer = SendMessageA(child, WM_CLOSE, 0, 0);
    std::printf("closed %lld %d\n", static_cast<long long>(answer), child_count(window));
    std::fflush(stdout);
  } else if (state.action == "destroy") {
    DestroyWindow(window);
  }
}

LRESULT CALLBACK host_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_TIMER:
      if (wparam == kWatchTimer) {
        act_on_child(window, *reinterpret_cast<HostState*>(GetWindowLongPtrA(window, GWLP_USERDATA)));
      }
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
  HostState state;
  if (mode == "preview" && argc > 2) state.action = argv[2];
  else if (mode != "foreground") return 2;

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
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
  ShowWindow(window, SW_SHOW);
  if (mode == "foreground") {
    SetForegroundWindow(window);
    SetActiveWindow(window);
  }
  SetTimer(window, kLifeTimer, kLifetime, nullptr);
  if (!state.action.empty()) SetTimer(window, kWatchTimer, kWatchInterval, nullptr);
  std::printf("hwnd %llu\n", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window)));
  std::fflush(stdout);

  MSG message{};
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}
