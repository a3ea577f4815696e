// The test's own drive C: a fresh private folder named by TAVOLIN_DRIVE_C before any test
// runs, removed at the end; and a scratch folder for files outside drive C.
#pragma once

#include <filesystem>

namespace toolkit_test {

std::filesystem::path drive_c();        // host folder that "C:\" maps to
std::filesystem::path scratch_folder();  // host folder for the test's other files

}  // namespace toolkit_test
