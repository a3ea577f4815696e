// The Windows-side test program: GoogleTest, or with "raise <number>" the child that lets
// a run-time error go uncaught (uncaught_report_test.cpp).
#include "tests/wine/wine_test.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace wine_test {

std::string program_path() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  return path;
}

}  // namespace wine_test

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "raise") == 0) {
    wine_test::raise_uncaught(std::atoi(argv[2]));
    return 0;
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
