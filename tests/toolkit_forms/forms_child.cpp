// A small program on the toolkit for the tests that need a process of their own:
//   uncaught  the load event raises run-time error 5 and nothing catches it
//   end       the load event calls End
// In both, any later event of the form aborts, so the parent sees whether one ran.
#include "toolkit/form.h"
#include "toolkit/program.h"
#include "toolkit/runtime_error.h"

#include <cstdlib>
#include <string_view>

namespace {

std::string_view g_mode;

class ChildForm : public toolkit::Form {
 public:
  ChildForm()
      : Form({.caption = "toolkit forms child", .border = toolkit::FormBorder::None, .width = 1500, .height = 1500}) {}

 protected:
  void Form_Load() override {
    if (g_mode == "uncaught") toolkit::raise_error(toolkit::error::invalid_procedure_call);
    if (g_mode == "end") toolkit::End();
  }
  void Form_Resize() override { std::abort(); }
  void Form_Activate() override { std::abort(); }
  void Form_Unload(std::int16_t&) override { std::abort(); }
  void Form_Terminate() override { std::abort(); }
};

ChildForm g_form;

void Main() {
  g_form.Show();
  std::abort();  // never reached: the show ends the process
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  g_mode = argv[1];
  return toolkit::RunProgram(argc, argv, Main);
}
