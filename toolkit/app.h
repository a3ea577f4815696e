// The application object of the toolkit: its title, the program's folder and file name,
// whether it shows in the task list, and the argument text of the command line.
// Read like the system's own App.Title, App.Path, App.EXEName, App.TaskVisible and Command.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace toolkit {

struct App {
  // "Tavolin" until set.
  static const std::string& Title();
  static void set_Title(std::string title);

  // The folder that holds the program's file, without a trailing separator (a drive's or
  // file system's root keeps its separator); Windows style on Windows, the host's path here.
  static std::string Path();
  // The program's file name without its extension ("Saver" for Saver.scr).
  static std::string EXEName();

  // Whether the program shows in the system's list of running programs; true until set.
  // Setting it tells the listener (the forms apply it to their windows).
  static bool TaskVisible();
  static void set_TaskVisible(bool visible);
  static void on_TaskVisible_changed(std::function<void(bool)> listener);
};

// The argument text: the command line without the program's path and the blanks after it.
std::string Command();

// Set once by the program entry. With argc/argv (elsewhere than Windows) the arguments are
// joined with single blanks; on Windows the text comes from GetCommandLineA and this call
// is not needed.
void set_command_line(int argc, const char* const* argv);

// The argument text of a whole Windows command line: the program's path (quoted or not) and
// the blanks after it taken away.
std::string arguments_of_command_line(std::string_view command_line);

}  // namespace toolkit
