// The screen-saver password store: one line holding the password's salted yescrypt hash in
// a file of mode 0600, replaced whole; matching recomputes the hash with the stored salt
// and compares in constant time. Buffers that held the clear text are wiped.
#include "platform/x11/password_store.h"

#include "platform/x11/paths.h"

#include <crypt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <algorithm>
#include <optional>

namespace tavolin::x11 {

namespace {

constexpr std::size_t kMaxStoredHash = CRYPT_OUTPUT_SIZE;
// The longest file that can hold one hash line: a hash shorter than kMaxStoredHash and its newline.
constexpr std::size_t kMaxPasswordFileSize = kMaxStoredHash;
static_assert(kMaxPasswordBytes < CRYPT_MAX_PASSPHRASE_SIZE, "crypt takes the longest password whole");

struct FreeWiped {
  std::size_t size = 0;
  void operator()(void* memory) const {
    if (memory) explicit_bzero(memory, size);
    std::free(memory);
  }
};

// The clear text with its terminating NUL, wiped when it goes.
class ClearText {
 public:
  explicit ClearText(std::string_view text) : text_(text) {}
  ~ClearText() { explicit_bzero(text_.data(), text_.size()); }
  ClearText(const ClearText&) = delete;
  ClearText& operator=(const ClearText&) = delete;
  const char* c_str() const { return text_.c_str(); }
  bool has_nul() const { return text_.find('\0') != std::string::npos; }

 private:
  std::string text_;
};

// The hash of `password` with the salt and cost of `setting`; nothing on failure.
std::optional<std::string> hash_of(std::string_view password, const char* setting) {
  if (password.size() > kMaxPasswordBytes) return std::nullopt;
  const ClearText phrase(password);
  if (phrase.has_nul()) return std::nullopt;
  void* scratch = nullptr;
  int scratch_size = 0;
  const char* hash = crypt_ra(phrase.c_str(), setting, &scratch, &scratch_size);
  const std::unique_ptr<void, FreeWiped> owned(scratch, FreeWiped{static_cast<std::size_t>(std::max(scratch_size, 0))});
  if (hash == nullptr || hash[0] != '$') return std::nullopt;  // '*' marks a failure
  return std::string(hash);
}

bool equal_in_constant_time(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

// The stored hash line; nothing when the file is missing, unreadable or not one hash.
std::optional<std::string> stored_hash() {
  const std::string path = password_file();
  if (path.empty()) return std::nullopt;
  std::optional<std::string> text = read_regular_file(path, kMaxPasswordFileSize);
  if (!text) return std::nullopt;
  if (!text->empty() && text->back() == '\n') text->pop_back();
  if (text->empty() || text->size() >= kMaxStoredHash || text->front() != '$') return std::nullopt;
  for (const char c : *text)
    if (c <= ' ' || c > '~') return std::nullopt;
  return text;
}

}  // namespace

std::string password_file() {
  return user_path("TAVOLIN_PASSWORD_FILE", "XDG_CONFIG_HOME", ".config", "tavolin/password");
}

bool password_is_set() {
  const std::string path = password_file();
  struct stat info{};
  // lstat: a symbolic link that leads nowhere stands there, unreadable, not missing
  return !path.empty() && (::lstat(path.c_str(), &info) == 0 || errno != ENOENT);
}

bool password_matches(std::string_view password) {
  if (!password_is_set()) return password.empty();
  const std::optional<std::string> stored = stored_hash();
  if (!stored) return false;
  const std::optional<std::string> computed = hash_of(password, stored->c_str());
  return computed && equal_in_constant_time(*computed, *stored);
}

bool set_password(std::string_view password) {
  const std::string path = password_file();
  if (path.empty()) return false;
  if (password.empty()) return ::unlink(path.c_str()) == 0 || errno == ENOENT;
  const std::unique_ptr<char, FreeWiped> salt(crypt_gensalt_ra("$y$", 0, nullptr, 0), FreeWiped{});
  if (!salt) return false;
  const std::optional<std::string> hash = hash_of(password, salt.get());
  return hash && replace_file_privately(path, *hash + '\n');
}

}  // namespace tavolin::x11
