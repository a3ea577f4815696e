// The toolkit's message box: MessageBoxA owned by the active window, titled with the
// application title unless a title is given.
#pragma once

#include "platform/win32.h"

#include <string_view>

namespace toolkit {

// Returns the button pressed (IDOK ...), as MessageBoxA does.
int MsgBox(std::string_view prompt, UINT buttons_and_icon = MB_OK, std::string_view title = {});

}  // namespace toolkit
