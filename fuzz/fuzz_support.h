// What the fuzz targets share: a private folder of their own for the layer's drive C: and
// files, made once and removed when the process ends, and reading a host file whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace fuzz {

// A fresh private folder (under $TMPDIR) holding drive_c/, named by TAVOLIN_DRIVE_C before
// the layer's first use; removed at exit.
inline const std::filesystem::path& private_folder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavolin_fuzz.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    const std::filesystem::path made(pattern);
    std::filesystem::create_directory(made / "drive_c");
    std::filesystem::permissions(made / "drive_c", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    ::setenv("TAVOLIN_DRIVE_C", (made / "drive_c").c_str(), 1);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(private_folder(), ignored);
    });
    return made;
  }();
  return folder;
}

inline std::filesystem::path drive_c() { return private_folder() / "drive_c"; }

inline std::vector<std::uint8_t> read_host_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_host_file(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Stops the run with a message: a finding.
[[noreturn]] inline void finding(const char* what) {
  std::fprintf(stderr, "fuzz finding: %s\n", what);
  std::abort();
}

}  // namespace fuzz
