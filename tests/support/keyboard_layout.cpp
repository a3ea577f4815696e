// Keyboard layouts of the test's X server through setxkbmap, keys through xdotool.
#include "tests/support/keyboard_layout.h"

#include "tests/support/child_process.h"

#include <sys/wait.h>

#include <sstream>
#include <stdexcept>
#include <vector>

namespace test_support {
namespace {

// Runs a program to its end; true when it ended with status 0.
bool succeeds(const std::vector<std::string>& arguments) {
  ChildProcess child({.arguments = arguments});
  const std::optional<int> status = child.wait_for_exit(20s);
  return status.has_value() && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

bool set_layout(const std::string& layout, const std::string& options) {
  // "-option ''" first clears what an earlier layout set.
  std::vector<std::string> arguments{"setxkbmap", "-layout", layout, "-option", ""};
  if (!options.empty()) arguments.insert(arguments.end(), {"-option", options});
  return succeeds(arguments);
}

}  // namespace

KeyboardLayout::KeyboardLayout(const std::string& layout, const std::string& options) {
  if (!set_layout(layout, options)) throw std::runtime_error("setxkbmap did not set the layout " + layout);
}

KeyboardLayout::~KeyboardLayout() { set_layout("us", {}); }

bool press_keys(const std::string& keys) {
  std::vector<std::string> arguments{"xdotool", "key", "--delay", "20"};
  std::istringstream words(keys);
  for (std::string key; words >> key;) arguments.push_back(key);
  return succeeds(arguments);
}

}  // namespace test_support
