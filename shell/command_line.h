// The reading of the command line's argument text: the switch and the host window handle.
// Kept apart from Main so that it can be exercised without loading a form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace EkranKoruYordam {

// The switch of an argument text: its first two characters in upper case, "/S" when empty.
std::string SwitchOf(std::string_view argument_text);
// The host handle of an argument text: what follows the first two characters, read as a
// number and rounded to a 32-bit integer (halves to even); Overflow beyond 32 bits.
std::int32_t HostHandleOf(std::string_view argument_text);

}  // namespace EkranKoruYordam
