// Run-time errors: the one table of numbers and texts, the mapping of Windows error codes
// onto them, and the report of an error that nothing caught.
#include "toolkit/runtime_error.h"

#include "toolkit/app.h"
#include "toolkit/msgbox.h"

#include <array>
#include <utility>

namespace toolkit {
namespace {

// One row of the run-time error table: the error number and the text shown for it.
struct ErrorEntry {
  int number;
  std::string_view text;
};

// error_text scans this table in order, so each number should have one row; every constant in the
// error namespace has one here, and a number added there without a row reads as
// unknown_error_text.
constexpr std::array error_table{
    ErrorEntry{error::invalid_procedure_call, "Invalid procedure call or argument"},
    ErrorEntry{error::overflow, "Overflow"},
    ErrorEntry{error::out_of_memory, "Out of memory"},
    ErrorEntry{error::subscript_out_of_range, "Subscript out of range"},
    ErrorEntry{error::division_by_zero, "Division by zero"},
    ErrorEntry{error::type_mismatch, "Type mismatch"},
    ErrorEntry{error::error_loading_dll, "Error in loading DLL"},
    ErrorEntry{error::bad_file_name_or_number, "Bad file name or number"},
    ErrorEntry{error::file_not_found, "File not found"},
    ErrorEntry{error::bad_file_mode, "Bad file mode"},
    ErrorEntry{error::file_already_open, "File already open"},
    ErrorEntry{error::device_io_error, "Device I/O error"},
    ErrorEntry{error::file_already_exists, "File already exists"},
    ErrorEntry{error::disk_full, "Disk full"},
    ErrorEntry{error::input_past_end_of_file, "Input past end of file"},
    ErrorEntry{error::too_many_files, "Too many files"},
    ErrorEntry{error::device_unavailable, "Device unavailable"},
    ErrorEntry{error::permission_denied, "Permission denied"},
    ErrorEntry{error::disk_not_ready, "Disk not ready"},
    ErrorEntry{error::path_file_access_error, "Path/File access error"},
    ErrorEntry{error::path_not_found, "Path not found"},
    ErrorEntry{error::object_not_set, "Object variable or With block variable not set"},
    ErrorEntry{error::invalid_property_value, "Invalid property value"},
    ErrorEntry{error::dll_entry_point_not_found, "Can't find DLL entry point"},
    ErrorEntry{error::invalid_picture, "Invalid picture"},
    ErrorEntry{error::printer_error, "Printer error"},
};

// The text for any number missing from error_table, for example error_text(1000).
constexpr std::string_view unknown_error_text = "Application-defined or object-defined error";

// Windows error codes (winerror.h) and the run-time error each means.
struct Win32ErrorEntry {
  // A Windows error code such as GetLastError returns; several codes may share one run-time number
  // (8 and 14 both give out of memory).
  DWORD code;
  int number;
};

// Scanned in order by error_from_last_error; a code not listed here gives that call's fallback
// number instead.
constexpr std::array win32_error_table{
    Win32ErrorEntry{2, error::file_not_found},           // ERROR_FILE_NOT_FOUND
    Win32ErrorEntry{3, error::path_not_found},           // ERROR_PATH_NOT_FOUND
    Win32ErrorEntry{4, error::too_many_files},           // ERROR_TOO_MANY_OPEN_FILES
    Win32ErrorEntry{5, error::path_file_access_error},   // ERROR_ACCESS_DENIED
    Win32ErrorEntry{6, error::bad_file_name_or_number},  // ERROR_INVALID_HANDLE
    Win32ErrorEntry{8, error::out_of_memory},            // ERROR_NOT_ENOUGH_MEMORY
    Win32ErrorEntry{14, error::out_of_memory},           // ERROR_OUTOFMEMORY
    Win32ErrorEntry{15, error::device_unavailable},      // ERROR_INVALID_DRIVE
    Win32ErrorEntry{19, error::permission_denied},       // ERROR_WRITE_PROTECT
    Win32ErrorEntry{21, error::disk_not_ready},          // ERROR_NOT_READY
    Win32ErrorEntry{29, error::device_io_error},         // ERROR_WRITE_FAULT
    Win32ErrorEntry{30, error::device_io_error},         // ERROR_READ_FAULT
    Win32ErrorEntry{32, error::permission_denied},       // ERROR_SHARING_VIOLATION
    Win32ErrorEntry{33, error::permission_denied},       // ERROR_LOCK_VIOLATION
    Win32ErrorEntry{39, error::disk_full},               // ERROR_HANDLE_DISK_FULL
    Win32ErrorEntry{112, error::disk_full},              // ERROR_DISK_FULL
    Win32ErrorEntry{123, error::bad_file_name_or_number},  // ERROR_INVALID_NAME
    Win32ErrorEntry{126, error::error_loading_dll},      // ERROR_MOD_NOT_FOUND
    Win32ErrorEntry{127, error::dll_entry_point_not_found},  // ERROR_PROC_NOT_FOUND
    Win32ErrorEntry{145, error::path_file_access_error},  // ERROR_DIR_NOT_EMPTY
};

}  // namespace

// Linear scan of error_table: error_text(53) returns "File not found", while error_text(0) returns
// unknown_error_text. The returned view points into constexpr storage, so it stays valid for the
// whole program.
std::string_view error_text(int number) {
  for (const auto& entry : error_table) {
    if (entry.number == number) return entry.text;
  }
  return unknown_error_text;
}

// An empty description is replaced by the table text, so a caller cannot raise an error with a
// blank message. RuntimeError(53) therefore describes itself as "File not found".
RuntimeError::RuntimeError(int number, std::string description)
    : number_(number),
      description_(description.empty() ? std::string(error_text(number)) : std::move(description)) {}

// Builds the text from the table entry for 453 plus the two names: ("Foo", "x.dll") gives "Can't
// find DLL entry point Foo in x.dll".
RuntimeError dll_entry_point_error(std::string_view name, std::string_view library) {
  std::string text(error_text(error::dll_entry_point_not_found));
  text.append(" ").append(name).append(" in ").append(library);
  return RuntimeError(error::dll_entry_point_not_found, std::move(text));
}

// Throws with an empty description, so the message comes from error_table.
void raise_error(int number) { throw RuntimeError(number); }

// First match wins. For example, 5 gives RuntimeError(75) with its table text, and a code absent
// from win32_error_table gives RuntimeError(fallback).
RuntimeError error_from_last_error(DWORD win32_error, int fallback) {
  for (const auto& entry : win32_error_table) {
    if (entry.code == win32_error) return RuntimeError(entry.number);
  }
  return RuntimeError(fallback);
}

// For error 53 this gives "Run-time error '53':\n\nFile not found".
std::string uncaught_error_text(const RuntimeError& error) {
  return "Run-time error '" + std::to_string(error.number()) + "':\n\n" + error.description();
}

// The box is shown first, then the process ends with the error number as its exit code; nothing
// after this call runs.
void report_uncaught(const RuntimeError& error) {
  MsgBox(uncaught_error_text(error), MB_OK | MB_ICONHAND, App::Title());
  ExitProcess(static_cast<UINT>(error.number()));
}

}  // namespace toolkit
