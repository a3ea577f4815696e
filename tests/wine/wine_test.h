// Shared by the Windows-side tests: the test program's own path, and the child role it
// plays when started with "raise <number>" (an uncaught run-time error).
#pragma once

#include <string>

namespace wine_test {

std::string program_path();
void raise_uncaught(int number);

}  // namespace wine_test
