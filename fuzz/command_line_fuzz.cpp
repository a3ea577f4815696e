// Fuzzes the reading of the command line: any argument text gives a switch of at most two
// upper-cased characters ("/S" for none) and a host handle or error 6 (Overflow), nothing else.
#include "fuzz_support.h"
#include "shell/command_line.h"
#include "toolkit/runtime_error.h"

#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string mode = EkranKoruYordam::SwitchOf(text);
  if (text.empty() ? mode != "/S" : mode.size() != std::min<std::size_t>(2, text.size())) {
    fuzz::finding("a switch that is not the first two characters");
  }
  for (const char c : mode) {
    if (c >= 'a' && c <= 'z') fuzz::finding("a switch left in lower case");
  }
  try {
    (void)EkranKoruYordam::HostHandleOf(text);
  } catch (const toolkit::RuntimeError& error) {
    if (error.number() != toolkit::error::overflow) fuzz::finding("a handle error other than Overflow");
  }
  return 0;
}
