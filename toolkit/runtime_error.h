// Run-time errors of the toolkit: a failing statement throws a RuntimeError with a number and
// a text (one table of both, in runtime_error.cpp), Windows error codes map onto them,
// "skip a failing statement and go on" is resume_next, and an error that nothing catches
// reaches report_uncaught: a message box, then the end of the process.
#pragma once

#include "platform/win32.h"

#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace toolkit {

// Numbers of the run-time errors the toolkit raises.
namespace error {
inline constexpr int invalid_procedure_call = 5;
inline constexpr int overflow = 6;
inline constexpr int out_of_memory = 7;
inline constexpr int subscript_out_of_range = 9;
inline constexpr int division_by_zero = 11;
inline constexpr int type_mismatch = 13;
inline constexpr int error_loading_dll = 48;
inline constexpr int bad_file_name_or_number = 52;
inline constexpr int file_not_found = 53;
inline constexpr int bad_file_mode = 54;
inline constexpr int file_already_open = 55;
inline constexpr int device_io_error = 57;
inline constexpr int file_already_exists = 58;
inline constexpr int disk_full = 61;
inline constexpr int input_past_end_of_file = 62;
inline constexpr int too_many_files = 67;
inline constexpr int device_unavailable = 68;
inline constexpr int permission_denied = 70;
inline constexpr int disk_not_ready = 71;
inline constexpr int path_file_access_error = 75;
inline constexpr int path_not_found = 76;
inline constexpr int object_not_set = 91;
inline constexpr int invalid_property_value = 380;
inline constexpr int dll_entry_point_not_found = 453;
inline constexpr int invalid_picture = 481;
inline constexpr int printer_error = 482;
}  // namespace error

// The text of a run-time error number; numbers outside the table read
// "Application-defined or object-defined error".
std::string_view error_text(int number);

class RuntimeError : public std::exception {
 public:
  // An empty description takes the table's text for the number.
  explicit RuntimeError(int number, std::string description = {});
  int number() const { return number_; }
  const std::string& description() const { return description_; }
  const char* what() const noexcept override { return description_.c_str(); }

 private:
  int number_;
  std::string description_;
};

// Error 453 naming the missing function and its library:
// "Can't find DLL entry point NAME in LIB".
RuntimeError dll_entry_point_error(std::string_view name, std::string_view library);

[[noreturn]] void raise_error(int number);

// The run-time error a failed Windows call means (ERROR_FILE_NOT_FOUND -> 53,
// ERROR_PATH_NOT_FOUND -> 76, ERROR_ACCESS_DENIED -> 75 ...); codes the table does not know,
// ERROR_FILE_EXISTS and ERROR_ALREADY_EXISTS among them, give `fallback`, since what an
// existing target means depends on the statement.
RuntimeError error_from_last_error(DWORD win32_error, int fallback);

// Skip a failing statement and go on: runs one statement; a run-time error it raises (out of
// memory included) is dropped. Any other exception is a fault of the program, not a run-time
// error, and ends it.
template <class F>
void resume_next(F&& statement) noexcept {
  try {
    std::forward<F>(statement)();
  } catch (const RuntimeError&) {
  } catch (const std::bad_alloc&) {
  }
}

// The text the uncaught-error box shows: "Run-time error 'N':\n\n<description>".
std::string uncaught_error_text(const RuntimeError& error);

// The report of an error that nothing caught: a message box with uncaught_error_text, titled
// with the application title, OK button and critical icon; then the process ends with the
// error number as its exit code.
[[noreturn]] void report_uncaught(const RuntimeError& error);

// Runs f; a run-time error that escapes it (out of memory included) goes to report_uncaught.
// The toolkit runs every event handler through it.
template <class F>
void run_guarded(F&& f) {
  try {
    std::forward<F>(f)();
  } catch (const RuntimeError& e) {
    report_uncaught(e);
  } catch (const std::bad_alloc&) {
    report_uncaught(RuntimeError(error::out_of_memory));
  }
}

}  // namespace toolkit
