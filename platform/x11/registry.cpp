// advapi32's registry reads on a per-user text file in the REGEDIT4 export format
// ($TAVOLIN_REGISTRY, else $XDG_CONFIG_HOME/tavolin/registry.reg, else
// ~/.config/tavolin/registry.reg). Opened keys are records in the layer's table. A missing,
// oversized or malformed file, like a malformed line, reads as keys and values that are not
// there; names of keys and values are compared without regard to case, as on Windows.
#include "platform/x11/api_advapi32.h"
#include "platform/x11/paths.h"
#include "platform/x11/never_destroyed.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace {

constexpr std::size_t kMaxRegistryFileSize = 1 << 20;

constexpr std::array<std::string_view, 7> kRootNames = {
    "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",     "HKEY_LOCAL_MACHINE", "HKEY_USERS",
    "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA"};

struct RegistryValue {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

// A key's values by lower-cased name ("" is the default value, "@" in the file).
using KeyValues = std::map<std::string, RegistryValue>;
// The keys of the file by lower-cased path, root included ("hkey_current_user\control panel").
using Hive = std::map<std::string, KeyValues>;

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowercase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = lower(c);
  return result;
}

// A key path in the form the hive is indexed by: lower case, components joined by one '\'.
std::string normal_key_path(std::string_view path) {
  std::string result;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('\\', start), path.size());
    if (end > start) {
      if (!result.empty()) result += '\\';
      result += lowercase(path.substr(start, end - start));
    }
    start = end + 1;
  }
  return result;
}

bool is_root_name(std::string_view lower_name) {
  for (const std::string_view root : kRootNames)
    if (lowercase(root) == lower_name) return true;
  return false;
}

std::string_view trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && lowercase(text.substr(0, prefix.size())) == prefix;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A whole text of 1 to 8 hexadecimal digits.
std::optional<DWORD> hex_number(std::string_view text) {
  if (text.empty() || text.size() > 8) return std::nullopt;
  DWORD value = 0;
  for (const char c : text) {
    const int digit = hex_digit(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<DWORD>(digit);
  }
  return value;
}

// A quoted text with \\ and \" escapes at the front of `text`, which is left after it.
std::optional<std::string> quoted(std::string_view& text) {
  if (text.empty() || text.front() != '"') return std::nullopt;
  std::string result;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      text.remove_prefix(i + 1);
      return result;
    }
    if (c == '\\') {
      if (i + 1 >= text.size() || (text[i + 1] != '\\' && text[i + 1] != '"')) return std::nullopt;
      result += text[++i];
    } else {
      result += c;
    }
  }
  return std::nullopt;
}

// Comma-separated bytes of two hex digits each ("31,00,ff"); empty gives no bytes.
std::optional<std::vector<BYTE>> hex_bytes(std::string_view list) {
  std::vector<BYTE> bytes;
  list = trimmed(list);
  if (list.empty()) return bytes;
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t end = std::min(list.find(',', start), list.size());
    const std::string_view item = trimmed(list.substr(start, end - start));
    if (item.empty() || item.size() > 2) return std::nullopt;
    const std::optional<DWORD> value = hex_number(item);
    if (!value) return std::nullopt;
    bytes.push_back(static_cast<BYTE>(*value));
    start = end + 1;
  }
  return bytes;
}

bool has_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

class RegistryParser {
 public:
  explicit RegistryParser(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t end = std::min(text.find('\n', start), text.size());
      lines_.push_back(text.substr(start, end - start));
      start = end + 1;
    }
  }

  Hive parse() {
    Hive hive;
    if (!read_header()) return hive;
    while (next_ < lines_.size()) {
      const std::string_view line = trimmed(lines_[next_++]);
      if (line.empty() || line.front() == ';') continue;
      if (line.front() == '[') {
        open_section(line, hive);
      } else if (section_ && (line.front() == '"' || line.front() == '@')) {
        read_value(line, *section_);
      }
    }
    return hive;
  }

 private:
  bool read_header() {
    while (next_ < lines_.size()) {
      std::string_view line = trimmed(lines_[next_++]);
      if (line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
      if (line.empty()) continue;
      return line == "REGEDIT4" || line == "Windows Registry Editor Version 5.00";
    }
    return false;
  }

  void open_section(std::string_view line, Hive& hive) {
    section_ = nullptr;
    if (line.size() < 2 || line.back() != ']' || line[1] == '-' || has_nul(line)) return;
    const std::string path = normal_key_path(line.substr(1, line.size() - 2));
    if (!is_root_name(path.substr(0, path.find('\\')))) return;
    section_ = &hive[path];
  }

  void read_value(std::string_view line, KeyValues& values) {
    if (has_nul(line)) return;
    std::string name;
    if (line.front() == '@') {
      line.remove_prefix(1);
    } else {
      std::optional<std::string> quoted_name = quoted(line);
      if (!quoted_name) return;
      name = lowercase(*quoted_name);
    }
    line = trimmed(line);
    if (line.empty() || line.front() != '=') return;
    line = trimmed(line.substr(1));
    if (line == "-") {
      values.erase(name);
      return;
    }
    if (std::optional<RegistryValue> value = read_data(line)) values[name] = std::move(*value);
  }

  std::optional<RegistryValue> read_data(std::string_view data) {
    RegistryValue value;
    if (!data.empty() && data.front() == '"') {
      const std::optional<std::string> text = quoted(data);
      if (!text || !trimmed(data).empty()) return std::nullopt;
      value.type = REG_SZ;
      value.data.assign(text->begin(), text->end());
      value.data.push_back(0);
      return value;
    }
    if (starts_with_nocase(data, "dword:")) {
      const std::optional<DWORD> number = hex_number(trimmed(data.substr(6)));
      if (!number) return std::nullopt;
      value.type = REG_DWORD;
      for (int shift = 0; shift < 32; shift += 8) value.data.push_back(static_cast<BYTE>(*number >> shift));
      return value;
    }
    if (starts_with_nocase(data, "hex:")) {
      value.type = REG_BINARY;
      data.remove_prefix(4);
    } else if (starts_with_nocase(data, "hex(")) {
      const std::size_t close = data.find("):");
      if (close == std::string_view::npos) return std::nullopt;
      const std::optional<DWORD> type = hex_number(data.substr(4, close - 4));
      if (!type) return std::nullopt;
      value.type = *type;
      data.remove_prefix(close + 2);
    } else {
      return std::nullopt;
    }
    std::optional<std::vector<BYTE>> bytes = hex_bytes(continued_list(data));
    if (!bytes) return std::nullopt;
    value.data = std::move(*bytes);
    return value;
  }

  // A hex list with the lines that a trailing backslash joins to it.
  std::string continued_list(std::string_view first) {
    std::string list(trimmed(first));
    while (!list.empty() && list.back() == '\\' && next_ < lines_.size()) {
      list.pop_back();
      list += trimmed(lines_[next_++]);
    }
    return list;
  }

  std::vector<std::string_view> lines_;
  std::size_t next_ = 0;
  KeyValues* section_ = nullptr;
};

std::string registry_file() {
  return tavolin::x11::user_path("TAVOLIN_REGISTRY", "XDG_CONFIG_HOME", ".config",
                                 "tavolin/registry.reg");
}

// The file's text, or nothing when it is missing, no regular file or too large.
std::optional<std::string> read_registry_file() {
  const std::string path = registry_file();
  if (path.empty()) return std::nullopt;
  return tavolin::x11::read_regular_file(path, kMaxRegistryFileSize);
}

Hive load_hive() {
  const std::optional<std::string> text = read_registry_file();
  return text ? RegistryParser(*text).parse() : Hive();
}

bool key_exists(const Hive& hive, const std::string& path) {
  if (path.find('\\') == std::string::npos) return true;  // a root key always stands
  if (hive.contains(path)) return true;
  const std::string parent = path + '\\';  // a key stands when one below it does
  const auto below = hive.lower_bound(parent);
  return below != hive.end() && below->first.starts_with(parent);
}

// The seven predefined roots (HKEY_CLASSES_ROOT onwards, in the order of kRootNames), as a HKEY
// made from the 32-bit value sign-extended (Windows' own definition) or zero-extended.
std::optional<std::size_t> predefined_root(HKEY key) {
  const auto value = reinterpret_cast<std::uintptr_t>(key);
  const auto high = static_cast<std::uint64_t>(value) >> 32;
  if (high != 0 && high != 0xFFFFFFFFu) return std::nullopt;
  const auto first = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(HKEY_CLASSES_ROOT));
  const auto index = static_cast<std::uint32_t>(value) - first;  // wraps below the first
  if (index >= kRootNames.size()) return std::nullopt;
  return index;
}

// The opened keys, each a record holding the key's normal path.
class KeyTable {
 public:
  HKEY add(std::string path) {
    const std::lock_guard lock(mutex_);
    next_ += 4;
    keys_.emplace(next_, std::move(path));
    return reinterpret_cast<HKEY>(next_);
  }

  std::optional<std::string> path_of(HKEY key) const {
    if (const std::optional<std::size_t> root = predefined_root(key)) return lowercase(kRootNames[*root]);
    const std::lock_guard lock(mutex_);
    const auto found = keys_.find(reinterpret_cast<std::uintptr_t>(key));
    if (found == keys_.end()) return std::nullopt;
    return found->second;
  }

  bool remove(HKEY key) {
    const std::lock_guard lock(mutex_);
    return keys_.erase(reinterpret_cast<std::uintptr_t>(key)) == 1;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::uintptr_t, std::string> keys_;
  std::uintptr_t next_ = 0x1000;
};

KeyTable& open_keys() {
  static tavolin::x11::NeverDestroyed<KeyTable> table;
  return table.get();
}

}  // namespace

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD /*options*/, REGSAM /*desired*/, PHKEY result) {
  if (result == nullptr) return static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);
  *result = nullptr;
  const std::optional<std::string> base = open_keys().path_of(key);
  if (!base) return static_cast<LSTATUS>(ERROR_INVALID_HANDLE);
  const std::string below = normal_key_path(subKey ? subKey : "");
  const std::string path = below.empty() ? *base : *base + '\\' + below;
  if (!key_exists(load_hive(), path)) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
  *result = open_keys().add(path);
  return static_cast<LSTATUS>(ERROR_SUCCESS);
}

// Windows' answer: the type and size (text values count their NUL); with a buffer too small
// for the data, ERROR_MORE_DATA, the size needed, and nothing written.
LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                         LPDWORD dataSize) {
  const std::optional<std::string> path = open_keys().path_of(key);
  if (!path) return static_cast<LSTATUS>(ERROR_INVALID_HANDLE);
  if (reserved != nullptr || (data != nullptr && dataSize == nullptr))
    return static_cast<LSTATUS>(ERROR_INVALID_PARAMETER);

  const Hive hive = load_hive();
  const auto found_key = hive.find(*path);
  if (found_key == hive.end()) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
  const auto found = found_key->second.find(lowercase(valueName ? valueName : ""));
  if (found == found_key->second.end()) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);

  const RegistryValue& value = found->second;
  const auto size = static_cast<DWORD>(value.data.size());
  if (type) *type = value.type;
  if (data != nullptr && *dataSize < size) {
    *dataSize = size;
    return static_cast<LSTATUS>(ERROR_MORE_DATA);
  }
  if (data != nullptr && size > 0) std::memcpy(data, value.data.data(), size);
  if (dataSize) *dataSize = size;
  return static_cast<LSTATUS>(ERROR_SUCCESS);
}

LSTATUS RegCloseKey(HKEY key) {
  if (predefined_root(key)) return static_cast<LSTATUS>(ERROR_SUCCESS);
  return static_cast<LSTATUS>(open_keys().remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE);
}
