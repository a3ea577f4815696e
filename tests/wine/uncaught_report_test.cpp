// The report of an uncaught run-time error on Windows: a child process (this test program,
// started with "raise <number>") lets an error escape; its message box, titled with the
// application title, carries the error's text and a critical icon, and once OK is pressed
// the process ends with the error's number as exit code.
#include "tests/wine/wine_test.h"
#include "toolkit/app.h"
#include "toolkit/runtime_error.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace wine_test {

void raise_uncaught(int number) {
  toolkit::run_guarded([number] { throw toolkit::RuntimeError(number); });
}

namespace {

struct Child {
  PROCESS_INFORMATION info{};
  ~Child() {
    if (info.hProcess == nullptr) return;
    if (WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info.hProcess, 1);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
  }
};

struct FoundBox {
  DWORD process = 0;
  HWND box = nullptr;
};

BOOL CALLBACK find_box(HWND window, LPARAM found_address) {
  auto& found = *reinterpret_cast<FoundBox*>(found_address);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  char class_name[16] = {};
  GetClassNameA(window, class_name, sizeof class_name);
  if (owner != found.process || std::string(class_name) != "#32770" || !IsWindowVisible(window)) return TRUE;
  found.box = window;
  return FALSE;
}

// The message box of the process, waited for up to 30 seconds.
HWND message_box_of(DWORD process) {
  for (int attempt = 0; attempt < 300; ++attempt) {
    FoundBox found{process, nullptr};
    EnumWindows(find_box, reinterpret_cast<LPARAM>(&found));
    if (found.box != nullptr) return found.box;
    Sleep(100);
  }
  return nullptr;
}

std::string text_of(HWND window) {
  std::string text(1024, '\0');
  text.resize(static_cast<std::size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The texts of the box's static controls, and whether one of them shows an icon.
struct BoxContents {
  std::vector<std::string> texts;
  bool has_icon = false;
};

BoxContents contents_of(HWND box) {
  BoxContents contents;
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    char class_name[16] = {};
    GetClassNameA(child, class_name, sizeof class_name);
    if (std::string(class_name) != "Static") continue;
    if ((GetWindowLongPtrA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) contents.has_icon = true;
    else contents.texts.push_back(text_of(child));
  }
  return contents;
}

TEST(UncaughtReport, MessageBoxThenExitWithTheErrorNumber) {
  const struct {
    int number;
    const char* text;
  } cases[] = {
      {53, "Run-time error '53':\r\n\r\nFile not found"},
      {481, "Run-time error '481':\r\n\r\nInvalid picture"},
  };
  for (const auto& c : cases) {
    std::string command = "\"" + program_path() + "\" raise " + std::to_string(c.number);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    Child child;
    ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &child.info));
    const HWND box = message_box_of(child.info.dwProcessId);
    ASSERT_NE(box, nullptr) << c.number;
    EXPECT_EQ(text_of(box), toolkit::App::Title());
    const BoxContents contents = contents_of(box);
    EXPECT_TRUE(contents.has_icon) << c.number;
    ASSERT_EQ(contents.texts.size(), 1u) << c.number;
    // The box may show the line breaks as written or as the dialog keeps them.
    std::string shown = contents.texts.front();
    std::string expected = c.text;
    for (std::string* s : {&shown, &expected}) {
      std::string kept;
      for (char ch : *s)
        if (ch != '\r') kept += ch;
      *s = kept;
    }
    EXPECT_EQ(shown, expected);
    // Still running while the box waits.
    EXPECT_EQ(WaitForSingleObject(child.info.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    ASSERT_EQ(WaitForSingleObject(child.info.hProcess, 30000), static_cast<DWORD>(WAIT_OBJECT_0)) << c.number;
    DWORD exit_code = 0;
    GetExitCodeProcess(child.info.hProcess, &exit_code);
    EXPECT_EQ(exit_code, static_cast<DWORD>(c.number));
  }
}

}  // namespace
}  // namespace wine_test
