// The screen-saver password of the user, kept only as a salted slow hash (yescrypt through
// libcrypt) in a file that only the user may read: $TAVOLIN_PASSWORD_FILE, else
// $XDG_CONFIG_HOME/tavolin/password, else ~/.config/tavolin/password. The clear text is
// never stored, logged or shown. Internal to platform/x11.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavolin::x11 {

std::string password_file();

// The longest password kept, in bytes: the hash takes all of it. A longer one is refused
// whole, never cut short.
inline constexpr std::size_t kMaxPasswordBytes = 511;

// Whether a password is kept: whether anything stands at the password file's path. One that
// cannot be read (a symbolic link to nothing, a folder, a file of another owner) counts as
// a password that nothing matches, so a damaged store never opens without one.
bool password_is_set();

// Whether `password` is the one kept; with none kept, only the empty password matches.
bool password_matches(std::string_view password);

// Keeps `password` (its hash, in a new file of mode 0600 that replaces the old one whole);
// the empty password removes the file. False when nothing was changed, as for a password
// longer than kMaxPasswordBytes.
bool set_password(std::string_view password);

}  // namespace tavolin::x11
