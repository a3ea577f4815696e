// The message queue of the one thread: X events become messages (or are answered at once),
// posted messages wait with them, and GetMessageA / PeekMessageA hand them out in Windows'
// order: queued messages, then WM_QUIT, then WM_PAINT, then WM_TIMER, the last two only when
// nothing else waits. GetMessageA sleeps on the X connection until an event or the next timer
// tick.
#include "platform/x11/api_kernel32.h"
#include "platform/x11/api_user32.h"
#include "platform/x11/focus.h"
#include "platform/x11/input.h"
#include "platform/x11/input_method.h"
#include "platform/x11/message_queue.h"
#include "platform/x11/timers.h"
#include "platform/x11/window_table.h"
#include "platform/x11/never_destroyed.h"

#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <deque>
#include <optional>

namespace tavolin::x11 {
namespace {

// One queued message; input is present only for messages from queue_input_message, and reaches
// input_message_taken when the message is removed.
struct Queued {
  MSG msg;
  std::optional<InputRecord> input;  // input from X: its key state and typed text
};

// Quit is a flag, not a queued message, so WM_QUIT comes after every queued message however it was
// posted, and a second PostQuitMessage before it is taken only replaces the code.
struct Queue {
  std::deque<Queued> messages;
  bool quit = false;
  int quit_code = 0;
};

Queue& queue() {
  static NeverDestroyed<Queue> state;
  return state.get();
}

// Closing a window of another program: the X way of WM_CLOSE.
void send_delete_window(Window xid) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = xid;
  event.xclient.message_type = atom("WM_PROTOCOLS");
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(atom("WM_DELETE_WINDOW"));
  event.xclient.data.l[1] = CurrentTime;
  // The window belongs to another client and can be gone by now, so the send runs under the trap.
  ErrorTrap trap;
  XSendEvent(display(), xid, False, NoEventMask, &event);
}

void handle_client_message(XClientMessageEvent& event) {
  if (event.message_type != atom("WM_PROTOCOLS") || event.format != 32) return;
  const auto protocol = static_cast<Atom>(event.data.l[0]);
  if (protocol == atom("WM_DELETE_WINDOW") && is_our_window(event.window)) {
    // Queued rather than sent, so the procedure sees WM_CLOSE from the message loop.
    queue_message(to_hwnd(event.window), WM_CLOSE, 0, 0, last_pointer_position());
  } else if (protocol == atom("_NET_WM_PING")) {
    // A ping is answered by sending it back to the root window with the window field set to the
    // root.
    event.window = root_window();
    XSendEvent(display(), root_window(), False, SubstructureNotifyMask | SubstructureRedirectMask,
               reinterpret_cast<XEvent*>(&event));
  }
}

// Key events skip the general filter here: handle_key_event hands them to the input method with
// their top-level window. Any other event the input method takes goes no further. Expose only
// marks the window; several exposes before the next take give one WM_PAINT.
void process_event(XEvent& event) {
  if (event.type != KeyPress && event.type != KeyRelease && input_method_filters(event)) return;
  switch (event.type) {
    case Expose:
      if (WindowRecord* const record = find_window(event.xexpose.window))
        record->needs_paint = record->needs_erase = true;
      break;
    case ConfigureNotify:
      configure_notified(event.xconfigure);
      break;
    case MapNotify:
      window_mapped(event.xmap.window);
      break;
    case DestroyNotify:
      forget_destroyed_window(event.xdestroywindow.window);
      break;
    case FocusIn:
    case FocusOut:
      sync_focus();
      break;
    case KeyPress:
    case KeyRelease:
      handle_key_event(event);
      break;
    case ButtonPress:
    case ButtonRelease:
      handle_button_event(event.xbutton);
      break;
    case MotionNotify:
      handle_motion_event(event.xmotion);
      break;
    case ClientMessage:
      handle_client_message(event.xclient);
      break;
    case MappingNotify:
      // Refreshes Xlib's keyboard mapping so later key lookups follow the changed layout.
      XRefreshKeyboardMapping(&event.xmapping);
      break;
    default:
      break;
  }
}

// Drains every event Xlib has or can read without waiting, so that messages they queue are in
// place before take_message chooses.
void pump_x_events() {
  Display* const dpy = display();
  while (XPending(dpy) > 0) {
    XEvent event;
    XNextEvent(dpy, &event);
    process_event(event);
  }
}

// Windows are tried in the order all_windows gives; the first that needs painting and passes the
// filter wins. Peeking leaves the flag, so the same WM_PAINT comes again.
bool take_paint_message(MSG* msg, HWND filter, UINT min, UINT max, bool remove) {
  for (const Window xid : all_windows()) {
    WindowRecord* const record = find_window(xid);
    if (record == nullptr || !record->needs_paint) continue;
    if (!passes_filter(to_hwnd(xid), WM_PAINT, filter, min, max)) continue;
    *msg = MSG{to_hwnd(xid), WM_PAINT, 0, 0, message_time(), last_pointer_position()};
    // Handed out once per invalidation, whether or not the procedure validates.
    if (remove) record->needs_paint = false;
    return true;
  }
  return false;
}

// The first queued message that passes the filter wins; earlier ones the filter skips keep their
// place. WM_QUIT is handed out whatever the filter.
bool take_message(MSG* msg, HWND filter, UINT min, UINT max, bool remove) {
  pump_x_events();
  auto& messages = queue().messages;
  for (auto it = messages.begin(); it != messages.end(); ++it) {
    if (!passes_filter(it->msg.hwnd, it->msg.message, filter, min, max)) continue;
    *msg = it->msg;
    if (remove) {
      // Only on removal, so peeking never moves GetKeyState forward; the record moves out before
      // the entry is erased.
      if (it->input.has_value()) input_message_taken(it->msg, std::move(*it->input));
      messages.erase(it);
    }
    return true;
  }
  if (queue().quit) {
    *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue().quit_code), 0, message_time(), last_pointer_position()};
    if (remove) queue().quit = false;
    return true;
  }
  if (take_paint_message(msg, filter, min, max, remove)) return true;
  return take_timer_message(msg, filter, min, max, remove);
}

// Sleeps until the X connection has something to read or the next timer tick is due.
void wait_for_input() {
  Display* const dpy = display();
  // Requests still buffered must reach the server first, or the events they cause would never
  // come.
  XFlush(dpy);
  // Events Xlib has already read no longer show on the socket, so polling would sleep past them.
  if (XEventsQueued(dpy, QueuedAlready) > 0) return;
  const std::int64_t nanoseconds = nanoseconds_to_next_timer();
  pollfd descriptor{ConnectionNumber(dpy), POLLIN, 0};
  // A negative count means no timer runs: wait for X alone.
  if (nanoseconds < 0) {
    ppoll(&descriptor, 1, nullptr, nullptr);
    return;
  }
  // For example 1,500,000,000 nanoseconds gives 1 second and 500,000,000 nanoseconds.
  const timespec timeout{static_cast<time_t>(nanoseconds / 1000000000), static_cast<long>(nanoseconds % 1000000000)};
  ppoll(&descriptor, 1, &timeout, nullptr);
}

}  // namespace

DWORD message_time() { return GetTickCount(); }

// A null filter takes every message. A filter of 0 and 0 takes every message number; otherwise the
// range is inclusive, and a min above max takes none.
bool passes_filter(HWND hwnd, UINT message, HWND filter, UINT min, UINT max) {
  // The filter window -1 asks for the thread's own messages, those sent to no window.
  const HWND thread_only = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));
  if (filter == thread_only) {
    if (hwnd != nullptr) return false;
  } else if (filter != nullptr) {
    if (hwnd == nullptr || !is_within(to_xid(hwnd), to_xid(filter))) return false;
  }
  return (min == 0 && max == 0) || (message >= min && message <= max);
}

namespace {

void append(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, POINT pt, std::optional<InputRecord> input) {
  auto& messages = queue().messages;
  Queued queued{MSG{hwnd, message, wParam, lParam, message_time(), pt}, std::move(input)};
  // Only a move that directly follows a move of the same window replaces it, taking its place with
  // the newer position, time and key state; a move behind a key press is appended.
  if (message == WM_MOUSEMOVE && !messages.empty() && messages.back().msg.message == WM_MOUSEMOVE &&
      messages.back().msg.hwnd == hwnd) {
    messages.back() = std::move(queued);
  } else {
    messages.push_back(std::move(queued));
  }
}

}  // namespace

void queue_message(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, POINT pt) {
  append(hwnd, message, wParam, lParam, pt, std::nullopt);
}

void queue_input_message(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, POINT pt, InputRecord input) {
  append(hwnd, message, wParam, lParam, pt, std::move(input));
}

bool input_messages_waiting() {
  const auto& messages = queue().messages;
  return std::any_of(messages.begin(), messages.end(), [](const Queued& queued) { return queued.input.has_value(); });
}

// With a scan code, the oldest awaiting key press of the window whose lParam bits 16 to 23 match
// it; without one, the newest. Text is appended and the press stops awaiting, so it matches no
// later call. False when none awaits, for example once the press was taken.
bool give_typed_text(HWND hwnd, std::string_view text, std::optional<unsigned> scan_code) {
  auto& messages = queue().messages;
  const auto awaits = [hwnd, scan_code](const Queued& queued) {
    return queued.input.has_value() && queued.input->awaits_text && queued.msg.message == WM_KEYDOWN &&
           queued.msg.hwnd == hwnd &&
           (!scan_code.has_value() || ((static_cast<std::uintptr_t>(queued.msg.lParam) >> 16) & 0xFF) == *scan_code);
  };
  const auto give = [text](Queued& queued) {
    queued.input->typed += text;
    queued.input->awaits_text = false;
    return true;
  };
  if (scan_code.has_value()) {
    const auto oldest = std::find_if(messages.begin(), messages.end(), awaits);
    return oldest != messages.end() && give(*oldest);
  }
  const auto newest = std::find_if(messages.rbegin(), messages.rend(), awaits);
  return newest != messages.rend() && give(*newest);
}

// Ahead of everything queued, with no input record.
void queue_message_first(const MSG& msg) { queue().messages.push_front(Queued{msg, std::nullopt}); }

void drop_messages_of(Window xid) {
  // Input records of the dropped messages never reach input_message_taken.
  std::erase_if(queue().messages, [xid](const Queued& queued) { return to_xid(queued.msg.hwnd) == xid; });
}

}  // namespace tavolin::x11

using namespace tavolin::x11;

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const Window xid = to_xid(hwnd);
  // A window of ours runs its procedure at once; a window of another program gets only WM_CLOSE,
  // as a delete request answered later, and the result is 0.
  if (is_our_window(xid)) return send_to_procedure(xid, msg, wParam, lParam);
  if (msg == WM_CLOSE && IsWindow(hwnd)) send_delete_window(xid);
  return 0;
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const Window xid = to_xid(hwnd);
  // A null window makes a thread message.
  if (hwnd == nullptr || is_our_window(xid)) {
    queue_message(hwnd, msg, wParam, lParam, last_pointer_position());
    return TRUE;
  }
  if (msg == WM_CLOSE && IsWindow(hwnd)) {
    send_delete_window(xid);
    return TRUE;
  }
  return FALSE;
}

void PostQuitMessage(int exitCode) {
  queue().quit = true;
  queue().quit_code = exitCode;
}

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  // Returns -1 for a null message, and FALSE only for WM_QUIT, which clears the quit flag.
  if (msg == nullptr) return -1;
  while (!take_message(msg, hwnd, filterMin, filterMax, true)) wait_for_input();
  return msg->message != WM_QUIT ? TRUE : FALSE;
}

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
  if (msg == nullptr) return FALSE;
  // Never waits; only the PM_REMOVE bit of removeMsg is read.
  return take_message(msg, hwnd, filterMin, filterMax, (removeMsg & PM_REMOVE) != 0) ? TRUE : FALSE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (msg == nullptr) return 0;
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    const auto procedure = reinterpret_cast<TIMERPROC>(msg->lParam);
    // The procedure in lParam is called only when is_timer_procedure confirms it for that window
    // and timer id; the message's time goes as its last argument.
    if (is_timer_procedure(msg->hwnd, msg->wParam, procedure)) procedure(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    return 0;
  }
  // A thread message has no procedure to run.
  if (msg->hwnd == nullptr) return 0;
  return send_to_procedure(to_xid(msg->hwnd), msg->message, msg->wParam, msg->lParam);
}
