// The run-time error number a toolkit statement raises, for tests that check a statement's
// failure by its number.
#pragma once

#include "toolkit/runtime_error.h"

namespace test_support {

// The number of the run-time error `statement` raises; 0 when it raises none.
int error_number_of(auto&& statement) {
  try {
    statement();
  } catch (const toolkit::RuntimeError& e) {
    return e.number();
  }
  return 0;
}

}  // namespace test_support
