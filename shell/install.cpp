// The shell's installing routine, offered as a method of the viewer window Form1: copies the
// program's own file into the system folder under its base name with the extension ".scr",
// replacing a copy already there.
#include "toolkit/app.h"
#include "toolkit/file_statements.h"
#include "viewer/form1.h"

#include <algorithm>
#include <string>

void TForm1::ekran_koruyucu_yap() {
  constexpr UINT buffer_length = 145;
  std::string buffer(buffer_length, '\0');
  const UINT count = GetSystemDirectoryA(buffer.data(), buffer_length);
  const std::string folder = buffer.substr(0, std::min(count, buffer_length));
  const std::string source = toolkit::App::Path() + "\\" + toolkit::App::EXEName() + ".exe";
  const std::string target = folder + "\\" + toolkit::App::EXEName() + ".scr";
  toolkit::FileCopy(source, target);
}
