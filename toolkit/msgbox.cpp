// The toolkit's message box over MessageBoxA: owned by the active window, titled with the
// application title unless the caller gives one.
#include "toolkit/msgbox.h"

#include "toolkit/app.h"

#include <string>

namespace toolkit {

int MsgBox(std::string_view prompt, UINT buttons_and_icon, std::string_view title) {
  const std::string text(prompt);
  const std::string caption = title.empty() ? App::Title() : std::string(title);
  return MessageBoxA(GetActiveWindow(), text.c_str(), caption.c_str(), buttons_and_icon);
}

}  // namespace toolkit
