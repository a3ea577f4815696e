// Run-time errors: the texts of the table, the mapping of Windows error codes, what
// resume_next skips and what it lets through.
#include "toolkit/runtime_error.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using toolkit::RuntimeError;

// A number missing from the table, such as 12345, gets the generic text, and what() returns the
// same text as description().
TEST(RuntimeError, TakesItsTextFromTheTable) {
  const struct {
    int number;
    const char* text;
  } cases[] = {
      {5, "Invalid procedure call or argument"},
      {6, "Overflow"},
      {7, "Out of memory"},
      {9, "Subscript out of range"},
      {11, "Division by zero"},
      {13, "Type mismatch"},
      {48, "Error in loading DLL"},
      {52, "Bad file name or number"},
      {53, "File not found"},
      {54, "Bad file mode"},
      {55, "File already open"},
      {57, "Device I/O error"},
      {58, "File already exists"},
      {61, "Disk full"},
      {62, "Input past end of file"},
      {70, "Permission denied"},
      {75, "Path/File access error"},
      {76, "Path not found"},
      {91, "Object variable or With block variable not set"},
      {453, "Can't find DLL entry point"},
      {481, "Invalid picture"},
      {482, "Printer error"},
      {12345, "Application-defined or object-defined error"},
  };
  // Each error is built from its number alone, so its text must come from the table; the streamed
  // number names the case that failed.
  for (const auto& c : cases) {
    const RuntimeError error(c.number);
    EXPECT_EQ(error.number(), c.number);
    EXPECT_EQ(error.description(), c.text) << c.number;
    EXPECT_STREQ(error.what(), c.text);
  }
}

// A text given to the constructor replaces the table's. dll_entry_point_error keeps number 453 but
// appends the entry point and the library name to the table's text.
TEST(RuntimeError, KeepsAGivenDescription) {
  EXPECT_EQ(RuntimeError(5, "own text").description(), "own text");
  const RuntimeError missing = toolkit::dll_entry_point_error("PwdChangePasswordA", "mpr.dll");
  EXPECT_EQ(missing.number(), 453);
  EXPECT_EQ(missing.description(), "Can't find DLL entry point PwdChangePasswordA in mpr.dll");
}

TEST(RuntimeError, RaiseThrowsTheNumberedError) {
  try {
    toolkit::raise_error(76);
    // Reached only if raise_error returns instead of throwing.
    FAIL();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), 76);
    EXPECT_EQ(e.description(), "Path not found");
  }
}

// Mapped codes ignore the fallback: ERROR_ACCESS_DENIED gives 75 even though its fallback is 53.
// ERROR_SUCCESS and the unknown 99999 take the fallback number.
TEST(RuntimeError, WindowsErrorCodesMapOntoRunTimeErrors) {
  const struct {
    DWORD code;
    int fallback;
    int number;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, 75, 53}, {ERROR_PATH_NOT_FOUND, 75, 76},
      {ERROR_ACCESS_DENIED, 53, 75},  {ERROR_DIR_NOT_EMPTY, 53, 75},
      {ERROR_NOT_ENOUGH_MEMORY, 75, 7}, {ERROR_MOD_NOT_FOUND, 75, 48},
      {ERROR_PROC_NOT_FOUND, 75, 453}, {112, 75, 61},  // ERROR_DISK_FULL
      {ERROR_FILE_EXISTS, 58, 58},    {ERROR_ALREADY_EXISTS, 75, 75},
      {ERROR_SUCCESS, 57, 57},        {99999, 75, 75},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toolkit::error_from_last_error(c.code, c.fallback).number(), c.number) << c.code;
  }
}

// The throw of 53 skips only the rest of its own lambda, and the next call runs again.
// std::bad_alloc is swallowed too, since an escape would end the test before the check, so reached
// ends at 2.
TEST(ResumeNext, SkipsAFailingStatementAndGoesOn) {
  int reached = 0;
  toolkit::resume_next([&] {
    ++reached;
    toolkit::raise_error(53);
    ++reached;  // skipped with the rest of the statement
  });
  toolkit::resume_next([&] { ++reached; });
  toolkit::resume_next([] { throw std::bad_alloc(); });
  EXPECT_EQ(reached, 2);
}

// An empty pattern accepts any output; the test only needs the process to die.
TEST(ResumeNextDeathTest, LetsNoOtherExceptionPass) {
  // Anything but a run-time error is a fault of the program: it is not skipped.
  EXPECT_DEATH(toolkit::resume_next([] { throw std::logic_error("fault"); }), "");
}

TEST(ReportUncaught, ShowsTheNumberAndTheText) {
  EXPECT_EQ(toolkit::uncaught_error_text(RuntimeError(6)), "Run-time error '6':\n\nOverflow");
  EXPECT_EQ(toolkit::uncaught_error_text(toolkit::dll_entry_point_error("F", "x.dll")),
            "Run-time error '453':\n\nCan't find DLL entry point F in x.dll");
}

// A handler that returns normally runs exactly once, and run_guarded returns with it.
TEST(RunGuarded, RunsTheHandlerAndLetsNormalReturnsThrough) {
  int runs = 0;
  toolkit::run_guarded([&] { ++runs; });
  EXPECT_EQ(runs, 1);
}

}  // namespace
