// The X input method of the program and its input contexts (see input_method.h). The input
// method is opened in the user's LC_CTYPE when that is UTF-8, else in C.UTF-8, so that it
// composes every character of the Compose table and not only Latin-1; the process's own
// locale is put back once it is open, since the system's text does not follow the locale.
#include "platform/x11/input_method.h"

#include "platform/x11/display.h"
#include "platform/x11/never_destroyed.h"

#include <X11/Xutil.h>
#include <langinfo.h>
#include <xkbcommon/xkbcommon.h>

#include <clocale>
#include <cstring>
#include <string>
#include <unordered_map>

namespace tavolin::x11 {
namespace {

struct InputMethod {
  bool opened = false;  // tried once; `method` stays null when none would open
  XIM method = nullptr;
  std::unordered_map<Window, XIC> contexts;  // by top-level window; null when none was made
  XIC focused = nullptr;
};

InputMethod& input_method() {
  static NeverDestroyed<InputMethod> state;
  return state.get();
}

// Sets LC_CTYPE for as long as it lives, then puts the process's own back.
class CtypeLocale {
 public:
  CtypeLocale() {
    const char* const current = std::setlocale(LC_CTYPE, nullptr);
    previous_ = current != nullptr ? current : "C";
  }
  ~CtypeLocale() { std::setlocale(LC_CTYPE, previous_.c_str()); }
  CtypeLocale(const CtypeLocale&) = delete;
  CtypeLocale& operator=(const CtypeLocale&) = delete;

  bool set(const char* name) {
    return std::setlocale(LC_CTYPE, name) != nullptr && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0 &&
           XSupportsLocale();
  }

 private:
  std::string previous_;
};

// Whether the input method can serve a window that shows no preedit or status of its own.
bool serves_plain_windows(XIM method) {
  XIMStyles* styles = nullptr;
  if (XGetIMValues(method, XNQueryInputStyle, &styles, nullptr) != nullptr || styles == nullptr) return false;
  bool found = false;
  for (unsigned short i = 0; i < styles->count_styles; ++i)
    found = found || styles->supported_styles[i] == (XIMPreeditNothing | XIMStatusNothing);
  XFree(styles);
  return found;
}

// The user's input method (XMODIFIERS), else Xlib's own, which composes from the locale's
// Compose table; null when neither opens.
XIM open_input_method(Display* dpy) {
  CtypeLocale locale;
  if (!locale.set("") && !locale.set("C.UTF-8")) return nullptr;
  for (const char* modifiers : {"", "@im=none"}) {
    if (XSetLocaleModifiers(modifiers) == nullptr) continue;
    const XIM method = XOpenIM(dpy, nullptr, nullptr, nullptr);
    if (method == nullptr) continue;
    if (serves_plain_windows(method)) return method;
    XCloseIM(method);
  }
  return nullptr;
}

// The input context of a top-level window of ours, made at its first key; null without one.
XIC context_of(Window top_level) {
  InputMethod& state = input_method();
  if (!state.opened) {
    state.opened = true;
    state.method = open_input_method(display());
  }
  if (state.method == nullptr || top_level == 0) return nullptr;
  const auto [entry, made] = state.contexts.try_emplace(top_level, nullptr);
  if (made) {
    entry->second = XCreateIC(state.method, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow,
                              top_level, XNFocusWindow, top_level, nullptr);
  }
  return entry->second;
}

// The input method composes for one context at a time: the one whose window types now.
void focus_context(XIC context) {
  InputMethod& state = input_method();
  if (state.focused == context) return;
  if (state.focused != nullptr) XUnsetICFocus(state.focused);
  if (context != nullptr) XSetICFocus(context);
  state.focused = context;
}

}  // namespace

bool input_method_filters_key(XEvent& event, Window top_level) {
  const XIC context = context_of(top_level);
  if (context == nullptr) return false;
  focus_context(context);
  // The filters of a context watch its top-level window; the key itself may come to a child
  // window that holds the focus.
  return XFilterEvent(&event, top_level) == True;
}

bool input_method_filters(XEvent& event) {
  return input_method().method != nullptr && XFilterEvent(&event, None) == True;
}

std::string typed_text(XKeyEvent& event, Window top_level) {
  const auto found = input_method().contexts.find(top_level);
  const XIC context = found != input_method().contexts.end() ? found->second : nullptr;
  if (context == nullptr) {
    // Without an input method: control characters as X gives them, else the symbol's own.
    char bytes[8];
    KeySym keysym = NoSymbol;
    const int length = XLookupString(&event, bytes, sizeof bytes, &keysym, nullptr);
    if (length == 1 && static_cast<unsigned char>(bytes[0]) < 0x80) return std::string(1, bytes[0]);
    return utf8_of_keysym(keysym);
  }
  std::string text(32, '\0');
  Status status = 0;
  int length = Xutf8LookupString(context, &event, text.data(), static_cast<int>(text.size()), nullptr, &status);
  if (status == XBufferOverflow) {
    text.resize(static_cast<std::size_t>(length));
    length = Xutf8LookupString(context, &event, text.data(), static_cast<int>(text.size()), nullptr, &status);
  }
  if ((status != XLookupChars && status != XLookupBoth) || length <= 0) return {};
  text.resize(static_cast<std::size_t>(length));
  return text;
}

void forget_input_context(Window xid) {
  InputMethod& state = input_method();
  const auto found = state.contexts.find(xid);
  if (found == state.contexts.end()) return;
  if (state.focused == found->second) state.focused = nullptr;
  if (found->second != nullptr) XDestroyIC(found->second);
  state.contexts.erase(found);
}

std::string utf8_of_keysym(KeySym keysym) {
  char bytes[8];
  const int written = xkb_keysym_to_utf8(static_cast<xkb_keysym_t>(keysym), bytes, sizeof bytes);
  // The count includes the terminating zero; 0 means no character.
  return written > 1 ? std::string(bytes, static_cast<std::size_t>(written - 1)) : std::string();
}

}  // namespace tavolin::x11
