// The application object: its title, the program's folder and name from
// GetModuleFileNameA, the task-list flag, and the argument text of the command line.
#include "toolkit/app.h"

#include "platform/win32.h"

#include <optional>
#include <utility>

namespace toolkit {
namespace {

// Process-wide state behind App's static members, built on the first call to app_state. command
// stays empty until set_command_line runs.
struct AppState {
  std::string title = "Tavolin";
  bool task_visible = true;
  // There is only one listener, so a later on_TaskVisible_changed replaces the earlier one.
  std::function<void(bool)> task_visible_listener;
  std::optional<std::string> command;
};

AppState& app_state() {
  static AppState state;
  return state;
}

std::string module_file_name() {
  std::string name(MAX_PATH, '\0');
  for (;;) {
    // A truncated result returns the full buffer size, so only a length below the size is
    // complete; the buffer doubles from MAX_PATH until the name fits.
    const DWORD length = GetModuleFileNameA(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length < name.size()) {
      name.resize(length);
      return name;
    }
    name.resize(name.size() * 2);
  }
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

// Where the file name begins in a path (after its last separator or drive colon).
std::size_t file_name_start(std::string_view path) {
  // Because ':' counts, "C:tav.exe" splits after the colon; a path with no separator is all file
  // name.
  const auto last = path.find_last_of("\\/:");
  return last == std::string_view::npos ? 0 : last + 1;
}

}  // namespace

const std::string& App::Title() { return app_state().title; }

void App::set_Title(std::string title) { app_state().title = std::move(title); }

std::string App::Path() {
  const std::string file = module_file_name();
  // "C:\Games\tav.exe" gives "C:\Games\" and then "C:\Games", while "C:\tav.exe" keeps "C:\" and
  // "/tav" keeps "/".
  std::string folder = file.substr(0, file_name_start(file));
  // A root ("C:\", "/") keeps its separator; any other folder loses it.
  const bool is_root = folder.size() == 1 || (folder.size() == 3 && folder[1] == ':');
  if (!folder.empty() && is_separator(folder.back()) && !is_root) folder.pop_back();
  return folder;
}

std::string App::EXEName() {
  const std::string file = module_file_name();
  std::string name = file.substr(file_name_start(file));
  // dot > 0 leaves a name such as ".cfg" whole, and rfind cuts "a.b.exe" to "a.b".
  if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

bool App::TaskVisible() { return app_state().task_visible; }

// The listener runs on every set, even when the value is unchanged, and after the state is stored.
void App::set_TaskVisible(bool visible) {
  auto& state = app_state();
  state.task_visible = visible;
  if (state.task_visible_listener) state.task_visible_listener(visible);
}

void App::on_TaskVisible_changed(std::function<void(bool)> listener) {
  app_state().task_visible_listener = std::move(listener);
}

// Skips the program name and then blanks: "\"C:\a b\t.exe\"  /s" gives "/s", and "t.exe /p 12"
// gives "/p 12"; an unclosed quote leaves nothing.
std::string arguments_of_command_line(std::string_view command_line) {
  std::size_t position = 0;
  if (!command_line.empty() && command_line.front() == '"') {
    const auto closing = command_line.find('"', 1);
    position = closing == std::string_view::npos ? command_line.size() : closing + 1;
  } else {
    position = command_line.find_first_of(" \t");
    if (position == std::string_view::npos) position = command_line.size();
  }
  const auto arguments = command_line.find_first_not_of(" \t", position);
  return arguments == std::string_view::npos ? std::string() : std::string(command_line.substr(arguments));
}

// With only the program name, the text is empty, yet it is still set, so Command returns "" rather
// than reading GetCommandLineA.
void set_command_line(int argc, const char* const* argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  app_state().command = std::move(text);
}

std::string Command() {
  const auto& command = app_state().command;
  if (command) return *command;
#ifdef _WIN32
  return arguments_of_command_line(GetCommandLineA());
#else
  return {};
#endif
}

}  // namespace toolkit
