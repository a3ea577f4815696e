// The screen-saver password of the user, kept only as a salted slow hash (yescrypt through
// libcrypt) in a file that only the user may read: $TAVOLIN_PASSWORD_FILE, else
// $XDG_CONFIG_HOME/tavolin/password, else ~/.config/tavolin/password. The clear text is
// never stored, logged or shown. Internal to platform/x11.
#pragma once

#include <string>
#include <string_view>

namespace tavolin::x11 {

std::string password_file();

// Whether a password is kept. A password file that cannot be read counts as a password
// that nothing matches, so a damaged store never opens without one.
bool password_is_set();

// Whether `password` is the one kept; with none kept, only the empty password matches.
bool password_matches(std::string_view password);

// Keeps `password` (its hash, in a new file of mode 0600 that replaces the old one whole);
// the empty password removes the file. False when nothing was changed.
bool set_password(std::string_view password);

}  // namespace tavolin::x11
