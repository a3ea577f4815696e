// Text encodings the layer converts between: UTF-8, the process code page in which the
// system's text arrives, and Latin-1, the encoding of X's STRING properties.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavolin::x11 {

inline void append_utf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

inline std::string utf8_from_latin1(std::string_view latin1) {
  std::string text;
  for (const char byte : latin1) append_utf8(text, static_cast<unsigned char>(byte));
  return text;
}

// The UTF-8 text in Latin-1 when each of its characters has a place there (U+0000 to U+00FF);
// nothing when one has not, or when the bytes are not UTF-8.
inline std::optional<std::string> latin1_from_utf8(std::string_view utf8) {
  std::string latin1;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      latin1 += static_cast<char>(lead);
      continue;
    }
    if (lead != 0xC2 && lead != 0xC3) return std::nullopt;  // beyond U+00FF, or not UTF-8
    if (i + 1 == utf8.size()) return std::nullopt;
    const auto trail = static_cast<unsigned char>(utf8[++i]);
    if ((trail & 0xC0) != 0x80) return std::nullopt;
    latin1 += static_cast<char>(((lead & 0x03) << 6) | (trail & 0x3F));
  }
  return latin1;
}

}  // namespace tavolin::x11
