// EkranKoruYordam's screen-saver password routines and their registry reader: the check of
// the password against the viewer window, whether the saver asks for it, and one registry
// value read as text.
#include "shell/ekran_koru_yordam.h"
#include "shell/password_services.h"
#include "toolkit/val.h"
#include "viewer/form1.h"

#include <array>
#include <cstdio>

namespace EkranKoruYordam {
namespace {

constexpr DWORD value_buffer_size = 255;

// A predefined root key (HKEY_CLASSES_ROOT ...) as the 32-bit signed number the module passes
// around: Windows makes the handle from that number, sign-extended.
std::int32_t root_key_number(HKEY root) {
  return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(root));
}

bool is_predefined_root(std::int32_t root_key) {
  return root_key >= root_key_number(HKEY_CLASSES_ROOT) && root_key <= root_key_number(HKEY_DYN_DATA);
}

HKEY root_handle(std::int32_t root_key) {
  return reinterpret_cast<HKEY>(static_cast<LONG_PTR>(root_key));
}

// A REG_DWORD as the reader writes it: its little-endian bytes summed, the top byte in double
// precision, kept as a single-precision float, written as a whole number of at least three
// digits ("000").
std::string dword_text(const std::array<BYTE, value_buffer_size>& buffer) {
  const std::int32_t low = buffer[0] + 256 * buffer[1] + 65536 * buffer[2];
  const float value = static_cast<float>(static_cast<double>(low) + 16777216.0 * buffer[3]);
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%03.0f", static_cast<double>(value));
  return text.data();
}

// The result of a successful query: the first (count - 1) characters of the buffer's text;
// a value without data reads as empty text.
std::string value_text(const std::array<BYTE, value_buffer_size>& buffer, DWORD type, DWORD count) {
  const std::string text = type == REG_DWORD
                               ? dword_text(buffer)
                               : std::string(buffer.begin(), buffer.end());
  if (count == 0) return {};
  return text.substr(0, count - 1);
}

}  // namespace

std::int16_t VerifyPassword() {
  const BOOL result = VerifyScreenSavePwd(Form1().hWnd());
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(result & 0xFFFF));
}

std::int16_t PasswordEnabled() {
  const std::string text =
      ReadRegistryString(root_key_number(HKEY_CURRENT_USER), "Control Panel\\Desktop",
                         "ScreenSaveUsePassword");
  return toolkit::Val(text) != 0 ? truth_true : truth_false;
}

std::string ReadRegistryString(const std::int32_t& root_key, const std::string& key_path,
                               const std::string& value_name) {
  if (!is_predefined_root(root_key)) return {};
  HKEY key = nullptr;
  if (RegOpenKeyExA(root_handle(root_key), key_path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return {};

  std::array<BYTE, value_buffer_size> buffer;
  buffer.fill(' ');
  DWORD count = value_buffer_size;
  DWORD type = 0;
  std::string result;
  if (RegQueryValueExA(key, value_name.c_str(), nullptr, &type, buffer.data(), &count) ==
      ERROR_SUCCESS)
    result = value_text(buffer, type, count);
  RegCloseKey(key);
  return result;
}

}  // namespace EkranKoruYordam
