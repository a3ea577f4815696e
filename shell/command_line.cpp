// The reading of the command line's argument text (see command_line.h): the switch from its
// first two characters, the host handle from the rest through Val and CLng.
#include "shell/command_line.h"

#include "toolkit/val.h"

#include <algorithm>

namespace EkranKoruYordam {
namespace {

constexpr std::size_t switch_length = 2;

char upper_case(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string SwitchOf(std::string_view argument_text) {
  std::string mode(argument_text.substr(0, switch_length));
  std::transform(mode.begin(), mode.end(), mode.begin(), upper_case);
  return mode.empty() ? "/S" : mode;
}

std::int32_t HostHandleOf(std::string_view argument_text) {
  const std::string_view rest = argument_text.substr(std::min(switch_length, argument_text.size()));
  return toolkit::CLng(toolkit::Val(rest));
}

}  // namespace EkranKoruYordam
