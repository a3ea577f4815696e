// Fuzzes the REGEDIT4 reader through advapi32's registry calls: any registry file gives
// keys and values whose answers agree (size probe, read, a buffer one byte short), nothing
// written past a value's size, and never a crash. (A value typed by hex(n): may hold any
// bytes, as on Windows, so neither a DWORD's size nor a text's NUL is checked.)
#include "fuzz_support.h"
#include "platform/win32.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

const std::array<std::pair<std::string_view, HKEY>, 2> kRoots = {{
    {"HKEY_CURRENT_USER\\", HKEY_CURRENT_USER},
    {"HKEY_LOCAL_MACHINE\\", HKEY_LOCAL_MACHINE},
}};

// The quoted value names and the section names the file's lines begin with, so that the
// queries ask for what the file holds (and some near misses).
void names_in(std::string_view text, std::vector<std::string>& keys, std::vector<std::string>& values) {
  std::size_t start = 0;
  while (start < text.size() && keys.size() + values.size() < 64) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, end - start);
    if (line.size() > 2 && line.front() == '[') keys.emplace_back(line.substr(1, line.find(']') - 1));
    if (line.size() > 2 && line.front() == '"') values.emplace_back(line.substr(1, line.find('"', 1) - 1));
    start = end + 1;
  }
  values.emplace_back("");  // the default value
}

void query_value(HKEY key, const std::string& name) {
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return;
  std::vector<BYTE> buffer(size + 1, 0xEE);
  DWORD read_size = size;
  DWORD read_type = 0;
  if (RegQueryValueExA(key, name.c_str(), nullptr, &read_type, buffer.data(), &read_size) != ERROR_SUCCESS ||
      read_size != size || read_type != type) {
    fuzz::finding("a value read that disagrees with its size probe");
  }
  if (buffer[size] != 0xEE) fuzz::finding("a value written past its size");
  if (size > 0) {
    DWORD short_size = size - 1;
    std::vector<BYTE> short_buffer(size - 1 + 1);
    if (RegQueryValueExA(key, name.c_str(), nullptr, nullptr, short_buffer.data(), &short_size) != ERROR_MORE_DATA ||
        short_size != size) {
      fuzz::finding("a buffer one byte short was not answered with ERROR_MORE_DATA");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::setenv("TAVOLIN_REGISTRY", (fuzz::private_folder() / "registry.reg").c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::write_host_file(fuzz::private_folder() / "registry.reg", data, size);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> keys = {"HKEY_CURRENT_USER\\Control Panel\\Desktop"};
  std::vector<std::string> values = {"ScreenSaveUsePassword", "ScreenSave_Data"};
  names_in(text, keys, values);
  for (const std::string& path : keys) {
    for (const auto& [root_name, root] : kRoots) {
      if (path.size() < root_name.size() || path.compare(0, root_name.size(), root_name) != 0) continue;
      HKEY key = nullptr;
      if (RegOpenKeyExA(root, path.c_str() + root_name.size(), 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
      for (const std::string& name : values) query_value(key, name);
      if (RegCloseKey(key) != ERROR_SUCCESS) fuzz::finding("an opened key could not be closed");
    }
  }
  return 0;
}
