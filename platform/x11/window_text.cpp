// Window captions: the one writer of a caption to X (WM_NAME in Latin-1 where the text fits
// it, else UTF-8, and _NET_WM_NAME in UTF-8), SetWindowTextA / GetWindowTextA for our windows
// and other programs', and FindWindowA over every top-level window of the display, mapped or
// not, and the client windows that a window manager keeps in its frames.
#include "platform/x11/api_user32.h"
#include "platform/x11/utf8.h"
#include "platform/x11/window_table.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace tavolin::x11 {
namespace {

// A text property in UTF-8: STRING is Latin-1; UTF8_STRING (and anything else) is taken as
// it stands.
std::optional<std::string> read_text_property(Window xid, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display(), xid, property, 0, 4096, False, AnyPropertyType, &type, &format,
                                        &count, &remaining, &data);
  std::optional<std::string> text;
  if (status == Success && type != None && format == 8 && data != nullptr) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), count);
    text = type == XA_STRING ? utf8_from_latin1(bytes) : std::string(bytes);
  }
  if (data != nullptr) XFree(data);
  return text;
}

void write_text_property(Window xid, Atom property, Atom type, const std::string& text) {
  XChangeProperty(display(), xid, property, type, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
}

// _NET_WM_NAME (UTF-8) before WM_NAME; errors (a window gone meanwhile) are trapped by the caller.
std::vector<std::string> captions_of(Window xid) {
  std::vector<std::string> captions;
  if (const WindowRecord* const record = find_window(xid)) {
    captions.push_back(record->text);
    return captions;
  }
  if (auto net_name = read_text_property(xid, atom("_NET_WM_NAME"))) captions.push_back(*net_name);
  if (auto name = read_text_property(xid, XA_WM_NAME)) captions.push_back(*name);
  return captions;
}

bool class_matches(Window xid, LPCSTR class_name) {
  if (class_name == nullptr) return true;
  if (const WindowRecord* const record = find_window(xid)) return strcasecmp(record->class_name.c_str(), class_name) == 0;
  XClassHint hint{};
  if (XGetClassHint(display(), xid, &hint) == 0) return false;
  const bool same = hint.res_class != nullptr && strcasecmp(hint.res_class, class_name) == 0;
  if (hint.res_name != nullptr) XFree(hint.res_name);
  if (hint.res_class != nullptr) XFree(hint.res_class);
  return same;
}

bool window_matches(Window xid, LPCSTR class_name, LPCSTR caption) {
  if (!class_matches(xid, class_name)) return false;
  if (caption == nullptr) return true;
  const std::vector<std::string> captions = captions_of(xid);
  return std::find(captions.begin(), captions.end(), std::string(caption)) != captions.end();
}

// A window manager marks the client windows it manages (inside its frames) with WM_STATE.
bool managed_by_window_manager(Window xid) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display(), xid, atom("WM_STATE"), 0, 1, False, AnyPropertyType, &type,
                                        &format, &count, &remaining, &data);
  if (data != nullptr) XFree(data);
  return status == Success && type != None;
}

// Children of a window, the top of the stack first.
std::vector<Window> children_of(Window parent) {
  Window root = 0;
  Window parent_of_parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  std::vector<Window> list;
  if (XQueryTree(display(), parent, &root, &parent_of_parent, &children, &count) != 0 && children != nullptr) {
    list.assign(children, children + count);
    std::reverse(list.begin(), list.end());
  }
  if (children != nullptr) XFree(children);
  return list;
}

}  // namespace

void write_caption(Window xid, const std::string& text) {
  // STRING is what every reader of WM_NAME understands; UTF8_STRING holds what Latin-1 cannot.
  const std::optional<std::string> latin1 = latin1_from_utf8(text);
  write_text_property(xid, XA_WM_NAME, latin1 ? XA_STRING : atom("UTF8_STRING"), latin1 ? *latin1 : text);
  write_text_property(xid, atom("_NET_WM_NAME"), atom("UTF8_STRING"), text);
}

}  // namespace tavolin::x11

using namespace tavolin::x11;

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  if (is_our_window(to_xid(hwnd))) return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0;
  if (!IsWindow(hwnd)) return FALSE;
  ErrorTrap trap;
  write_caption(to_xid(hwnd), text != nullptr ? text : "");
  return trap.failed() ? FALSE : TRUE;
}

int GetWindowTextA(HWND hwnd, LPSTR text, int maxCount) {
  if (text == nullptr || maxCount <= 0) return 0;
  text[0] = '\0';
  if (!IsWindow(hwnd)) return 0;
  std::vector<std::string> captions;
  {
    ErrorTrap trap;
    captions = captions_of(to_xid(hwnd));
    if (trap.failed()) return 0;
  }
  if (captions.empty()) return 0;
  const std::string& caption = captions.front();
  const std::size_t length = std::min(caption.size(), static_cast<std::size_t>(maxCount - 1));
  std::memcpy(text, caption.data(), length);
  text[length] = '\0';
  return static_cast<int>(length);
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
  ErrorTrap trap;  // windows may go while they are looked at
  const std::vector<Window> top_levels = children_of(root_window());
  for (const Window xid : top_levels)
    if (window_matches(xid, className, windowName)) return to_hwnd(xid);
  // A window manager keeps client windows inside frames of its own; other programs' child
  // windows do not count.
  for (const Window frame : top_levels) {
    if (is_our_window(frame)) continue;
    for (const Window xid : children_of(frame))
      if (managed_by_window_manager(xid) && window_matches(xid, className, windowName)) return to_hwnd(xid);
  }
  return nullptr;
}
