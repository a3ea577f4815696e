// Keyboard and mouse input: X key events become WM_KEYDOWN / WM_KEYUP (WM_SYSKEYDOWN /
// WM_SYSKEYUP with Alt held, and for F10) with Windows virtual-key codes, to the window with the
// focus; TranslateMessage adds WM_CHAR with the text the key types, composed by the input
// method (dead keys, compose, AltGr); buttons become WM_xBUTTONDOWN / UP and motion
// WM_MOUSEMOVE to the window under the pointer; buttons 4 and 5 become WM_MOUSEWHEEL to the
// window with the focus. Each input message carries its record (key state, typed text) through
// the queue; GetKeyState answers as of the last input message the program took while more wait,
// else from the keys seen.
#include "platform/x11/api_user32.h"
#include "platform/x11/focus.h"
#include "platform/x11/input.h"
#include "platform/x11/input_method.h"
#include "platform/x11/message_queue.h"
#include "platform/x11/window_table.h"
#include "platform/x11/never_destroyed.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>

namespace tavolin::x11 {
namespace {

constexpr int kLeftButton = 0x01;
constexpr int kRightButton = 0x02;
constexpr int kMiddleButton = 0x04;

struct KeyMapping {
  KeySym keysym;
  int virtual_key;
};

// Keys whose code does not follow from a letter or digit.
constexpr KeyMapping kKeyCodes[] = {
    {XK_BackSpace, VK_BACK},     {XK_Tab, VK_TAB},           {XK_ISO_Left_Tab, VK_TAB},
    {XK_Return, VK_RETURN},      {XK_KP_Enter, VK_RETURN},   {XK_Pause, VK_PAUSE},
    {XK_Caps_Lock, VK_CAPITAL},  {XK_Escape, VK_ESCAPE},     {XK_space, VK_SPACE},
    {XK_Prior, VK_PRIOR},        {XK_Next, VK_NEXT},         {XK_End, VK_END},
    {XK_Home, VK_HOME},          {XK_Left, VK_LEFT},         {XK_Up, VK_UP},
    {XK_Right, VK_RIGHT},        {XK_Down, VK_DOWN},         {XK_Insert, VK_INSERT},
    {XK_Delete, VK_DELETE},      {XK_Print, 0x2C},           {XK_Shift_L, VK_SHIFT},
    {XK_Shift_R, VK_SHIFT},      {XK_Control_L, VK_CONTROL}, {XK_Control_R, VK_CONTROL},
    {XK_Alt_L, VK_MENU},         {XK_Alt_R, VK_MENU},        {XK_Meta_L, VK_MENU},
    {XK_Meta_R, VK_MENU},        {XK_ISO_Level3_Shift, VK_MENU},
    {XK_Super_L, 0x5B},          {XK_Super_R, 0x5C},         {XK_Menu, 0x5D},
    {XK_KP_Prior, VK_PRIOR},     {XK_KP_Next, VK_NEXT},      {XK_KP_End, VK_END},
    {XK_KP_Home, VK_HOME},       {XK_KP_Left, VK_LEFT},      {XK_KP_Up, VK_UP},
    {XK_KP_Right, VK_RIGHT},     {XK_KP_Down, VK_DOWN},      {XK_KP_Insert, VK_INSERT},
    {XK_KP_Delete, VK_DELETE},   {XK_KP_Begin, 0x0C},        {XK_KP_Multiply, 0x6A},
    {XK_KP_Add, 0x6B},           {XK_KP_Separator, 0x6C},    {XK_KP_Subtract, 0x6D},
    {XK_KP_Decimal, 0x6E},       {XK_KP_Divide, 0x6F},       {XK_Num_Lock, 0x90},
    {XK_Scroll_Lock, 0x91},
};

// The codes of the main block's keys by their place, which Windows' layouts give every key
// whose symbol is not a letter A-Z, a digit or a named key (punctuation, letters of other
// alphabets, dead keys), indexed by Linux key number (the X key code less 8), which follows
// the PC's scan codes there. The codes are those of the US layout.
constexpr std::array<std::uint8_t, 87> kCodesByPlace = [] {
  std::array<std::uint8_t, 87> codes{};
  const auto row = [&codes](std::size_t first, const char* keys) {
    for (std::size_t i = 0; keys[i] != '\0'; ++i) codes[first + i] = static_cast<std::uint8_t>(keys[i]);
  };
  row(2, "1234567890");
  codes[12] = 0xBD;  // OEM_MINUS
  codes[13] = 0xBB;  // OEM_PLUS
  row(16, "QWERTYUIOP");
  codes[26] = 0xDB;  // OEM_4
  codes[27] = 0xDD;  // OEM_6
  row(30, "ASDFGHJKL");
  codes[39] = 0xBA;  // OEM_1
  codes[40] = 0xDE;  // OEM_7
  codes[41] = 0xC0;  // OEM_3
  codes[43] = 0xDC;  // OEM_5
  row(44, "ZXCVBNM");
  codes[51] = 0xBC;  // OEM_COMMA
  codes[52] = 0xBE;  // OEM_PERIOD
  codes[53] = 0xBF;  // OEM_2
  codes[86] = 0xE2;  // OEM_102, the extra key beside the left Shift
  return codes;
}();

// What Windows reports for a key that no layout gives a code: a key press all the same.
constexpr int kNoVirtualKey = 0xFF;

// Keys that Windows marks as extended (bit 24 of lParam).
bool is_extended(KeySym keysym) {
  switch (keysym) {
    case XK_Prior: case XK_Next: case XK_End: case XK_Home: case XK_Left: case XK_Up:
    case XK_Right: case XK_Down: case XK_Insert: case XK_Delete: case XK_KP_Enter:
    case XK_KP_Divide: case XK_Control_R: case XK_Alt_R: case XK_ISO_Level3_Shift:
      return true;
    default:
      return false;
  }
}

// The code that a key's symbol names; 0 when it names none.
int virtual_key_of_keysym(KeySym keysym) {
  if (keysym >= XK_a && keysym <= XK_z) return static_cast<int>('A' + (keysym - XK_a));
  if (keysym >= XK_A && keysym <= XK_Z) return static_cast<int>(keysym);
  if (keysym >= XK_0 && keysym <= XK_9) return static_cast<int>(keysym);
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return static_cast<int>(0x60 + (keysym - XK_KP_0));
  if (keysym >= XK_F1 && keysym <= XK_F24) return static_cast<int>(VK_F1 + (keysym - XK_F1));
  for (const KeyMapping& code : kKeyCodes)
    if (code.keysym == keysym) return code.virtual_key;
  return 0;
}

// A key event by what tells it apart from every other.
struct KeyStamp {
  int type = 0;
  unsigned keycode = 0;
  Time time = 0;
  bool operator==(const KeyStamp&) const = default;
};

struct InputState {
  KeyState keys;  // as of the newest X event read
  MSG taken{};    // the last input message taken, with its record
  InputRecord taken_record;
  POINT pointer{};
  std::deque<KeyStamp> filtered;  // key events the input method took lately, oldest first
};

// How many key events the input method may hold before handing them back: a burst of keys
// typed faster than an input-method server answers (each press and release counts).
constexpr std::size_t kFilteredKept = 1024;

InputState& input() {
  static NeverDestroyed<InputState> state;
  return state.get();
}

// Modifier keys and buttons as the event's state had them before the event.
void take_modifier_state(unsigned state) {
  auto& down = input().keys.down;
  down[VK_SHIFT] = (state & ShiftMask) != 0;
  down[VK_CONTROL] = (state & ControlMask) != 0;
  down[VK_MENU] = (state & Mod1Mask) != 0;
  down[kLeftButton] = (state & Button1Mask) != 0;
  down[kMiddleButton] = (state & Button2Mask) != 0;
  down[kRightButton] = (state & Button3Mask) != 0;
}

WORD mouse_key_flags(unsigned state) {
  WORD flags = 0;
  if ((state & Button1Mask) != 0) flags |= MK_LBUTTON;
  if ((state & Button2Mask) != 0) flags |= MK_MBUTTON;
  if ((state & Button3Mask) != 0) flags |= MK_RBUTTON;
  if ((state & ShiftMask) != 0) flags |= MK_SHIFT;
  if ((state & ControlMask) != 0) flags |= MK_CONTROL;
  return flags;
}

LPARAM client_point(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

// Keys and the wheel go to the window with the focus, else to the window X reported.
Window keyboard_target(Window event_window) {
  const Window focus = known_focus_window();
  if (focus != 0 && is_our_window(focus)) return focus;
  return is_our_window(event_window) ? event_window : 0;
}

// Queues an input message with the key state as of its event (and the text a key types).
void queue_input(Window target, UINT message, WPARAM wParam, LPARAM lParam, std::string typed = {},
                 bool awaits_text = false) {
  queue_input_message(to_hwnd(target), message, wParam, lParam, input().pointer,
                      InputRecord{input().keys, std::move(typed), awaits_text});
}

// The symbol of a key without Shift, Caps Lock or any other modifier, in the keyboard group
// that the event's state names.
KeySym unshifted_keysym(const XKeyEvent& event) {
  constexpr unsigned kGroupBits = 0x6000;
  KeySym keysym = NoSymbol;
  unsigned unused = 0;
  XkbLookupKeySym(event.display, static_cast<KeyCode>(event.keycode), event.state & kGroupBits, &unused, &keysym);
  return keysym;
}

// The Windows virtual-key code of a key: the keypad answers to Num Lock (the symbol with the
// event's modifiers), every other key to its unshifted symbol, else to its place; a key with
// none of these still has a code.
int virtual_key_of(const XKeyEvent& event, KeySym unshifted) {
  KeySym modified = NoSymbol;
  XLookupString(const_cast<XKeyEvent*>(&event), nullptr, 0, &modified, nullptr);
  const bool keypad = modified >= XK_KP_Space && modified <= XK_KP_Equal;
  if (const int by_symbol = virtual_key_of_keysym(keypad ? modified : unshifted); by_symbol != 0) return by_symbol;
  const unsigned place = event.keycode - 8;
  if (place < kCodesByPlace.size() && kCodesByPlace[place] != 0) return kCodesByPlace[place];
  return kNoVirtualKey;
}

unsigned scan_code_of(const XKeyEvent& event) { return (event.keycode - 8) & 0xFF; }

// Text that the input method gives after it took the key that types it (a composition it
// finished, a key it handed back): it goes with that key's press while it waits, else as
// characters.
void type_text(Window target, const std::string& text, std::optional<unsigned> scan_code) {
  if (target == 0 || text.empty() || give_typed_text(to_hwnd(target), text, scan_code)) return;
  for (const char byte : text) queue_input(target, WM_CHAR, static_cast<unsigned char>(byte), 1);
}

// Whether the event is one the input method took earlier and has now handed back.
bool handed_back(const KeyStamp& stamp) {
  auto& filtered = input().filtered;
  const auto found = std::find(filtered.begin(), filtered.end(), stamp);
  if (found == filtered.end()) return false;
  filtered.erase(found);
  return true;
}

void remember_filtered(const KeyStamp& stamp) {
  auto& filtered = input().filtered;
  if (filtered.size() == kFilteredKept) filtered.pop_front();
  filtered.push_back(stamp);
}

void queue_key_message(XKeyEvent& event, Window top_level, bool filtered) {
  const KeySym unshifted = unshifted_keysym(event);
  const int virtual_key = virtual_key_of(event, unshifted);
  const bool press = event.type == KeyPress;
  auto& state = input();
  take_modifier_state(event.state);
  const bool alt = state.keys.down[VK_MENU] || (press && virtual_key == VK_MENU);
  const bool system = virtual_key == VK_F10 || (alt && !state.keys.down[VK_CONTROL]);
  const auto index = static_cast<std::size_t>(virtual_key);
  const bool was_down = state.keys.down[index];
  state.keys.down[index] = press;
  if (press && !was_down) state.keys.toggled[index] ^= true;
  const Window target = keyboard_target(event.window);
  if (target == 0) return;

  const auto scan_code = static_cast<LPARAM>(scan_code_of(event));
  LPARAM flags = 1 | (scan_code << 16);
  if (is_extended(unshifted)) flags |= LPARAM{1} << 24;
  if (alt) flags |= LPARAM{1} << 29;
  if (press ? was_down : true) flags |= LPARAM{1} << 30;
  if (!press) flags |= LPARAM{1} << 31;
  const UINT message = press ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  // A key the input method took types nothing yet: a dead key, the last key of a composition,
  // whose text follows as a key press of the input method's own, or a key that an
  // input-method server hands back.
  const bool types = message == WM_KEYDOWN && virtual_key != VK_DELETE;
  queue_input(target, message, static_cast<WPARAM>(virtual_key), static_cast<LPARAM>(static_cast<std::uint32_t>(flags)),
              types && !filtered ? typed_text(event, top_level) : std::string(), types && filtered);
}

}  // namespace

void handle_key_event(XEvent& event) {
  XKeyEvent key = event.xkey;  // as X sent it: the input method rewrites an event it takes
  const Window top_level = top_level_of(key.window);
  const bool filtered = input_method_filters_key(event, top_level);
  const bool press = key.type == KeyPress;
  if (key.keycode == 0) {
    // A key press the input method made: the text it composed.
    if (press) type_text(keyboard_target(key.window), typed_text(key, top_level), std::nullopt);
    return;
  }
  const KeyStamp stamp{key.type, key.keycode, key.time};
  if (filtered) {
    remember_filtered(stamp);
  } else if (handed_back(stamp)) {
    // Its message went in when the input method took it; what it types comes now.
    if (press) type_text(keyboard_target(key.window), typed_text(key, top_level), scan_code_of(key));
    return;
  }
  queue_key_message(key, top_level, filtered);
}

void handle_button_event(const XButtonEvent& event) {
  auto& state = input();
  state.pointer = POINT{event.x_root, event.y_root};
  take_modifier_state(event.state);
  const bool press = event.type == ButtonPress;
  if (event.button == Button4 || event.button == Button5) {
    if (!press) return;
    const Window target = keyboard_target(event.window);
    if (target == 0) return;
    const short delta = event.button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA;
    const WPARAM wparam = static_cast<WPARAM>(mouse_key_flags(event.state)) |
                          (static_cast<WPARAM>(static_cast<WORD>(delta)) << 16);
    queue_input(target, WM_MOUSEWHEEL, wparam, client_point(event.x_root, event.y_root));
    return;
  }
  UINT message = 0;
  unsigned button_mask = 0;
  int virtual_key = 0;
  switch (event.button) {
    case Button1: message = press ? WM_LBUTTONDOWN : WM_LBUTTONUP; button_mask = Button1Mask; virtual_key = kLeftButton; break;
    case Button2: message = press ? WM_MBUTTONDOWN : WM_MBUTTONUP; button_mask = Button2Mask; virtual_key = kMiddleButton; break;
    case Button3: message = press ? WM_RBUTTONDOWN : WM_RBUTTONUP; button_mask = Button3Mask; virtual_key = kRightButton; break;
    default: return;
  }
  state.keys.down[static_cast<std::size_t>(virtual_key)] = press;
  if (!is_our_window(event.window)) return;
  const unsigned after = press ? (event.state | button_mask) : (event.state & ~button_mask);
  if (press) {
    // A click activates the clicked top-level window, as on Windows.
    const Window top = top_level_of(event.window);
    if (top != 0 && top_level_of(known_focus_window()) != top) activate_window(top);
  }
  queue_input(event.window, message, mouse_key_flags(after), client_point(event.x, event.y));
}

void handle_motion_event(const XMotionEvent& event) {
  input().pointer = POINT{event.x_root, event.y_root};
  if (!is_our_window(event.window)) return;
  queue_input(event.window, WM_MOUSEMOVE, mouse_key_flags(event.state), client_point(event.x, event.y));
}

void release_all_keys() {
  input().keys.down.fill(false);
  input().taken_record.keys.down.fill(false);
}

void input_message_taken(const MSG& msg, InputRecord record) {
  input().taken = msg;
  input().taken_record = std::move(record);
}

POINT last_pointer_position() { return input().pointer; }

}  // namespace tavolin::x11

using namespace tavolin::x11;

BOOL TranslateMessage(const MSG* msg) {
  if (msg == nullptr) return FALSE;
  if (msg->message == WM_SYSKEYDOWN || msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP) return TRUE;
  if (msg->message != WM_KEYDOWN) return FALSE;
  // The text travels with the key press the program took last; a message made up or taken
  // earlier types nothing.
  const MSG& taken = input().taken;
  if (taken.message != msg->message || taken.hwnd != msg->hwnd || taken.wParam != msg->wParam ||
      taken.lParam != msg->lParam || taken.time != msg->time)
    return TRUE;
  const std::string text = std::exchange(input().taken_record.typed, {});
  // One WM_CHAR per byte of the text, taken before anything that waits.
  for (auto byte = text.rbegin(); byte != text.rend(); ++byte) {
    queue_message_first(MSG{msg->hwnd, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(*byte)),
                            msg->lParam, msg->time, msg->pt});
  }
  return TRUE;
}

SHORT GetKeyState(int virtKey) {
  if (virtKey < 0 || virtKey > 255) return 0;
  const auto index = static_cast<std::size_t>(virtKey);
  const KeyState& keys = input_messages_waiting() ? input().taken_record.keys : input().keys;
  const int value = (keys.down[index] ? 0x8000 : 0) | (keys.toggled[index] ? 1 : 0);
  return static_cast<SHORT>(static_cast<std::uint16_t>(value));
}
