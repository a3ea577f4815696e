// File statements over kernel32: Kill, MkDir, RmDir, FileCopy and the binary file, each
// failure raised as the run-time error it means.
#include "toolkit/file_statements.h"

#include "toolkit/runtime_error.h"

#include <algorithm>
#include <string>
#include <utility>

namespace toolkit {
namespace {

// The kernel32 calls take one transfer of at most this many bytes at a time.
constexpr std::size_t largest_transfer = std::size_t{1} << 30;

[[noreturn]] void raise_last_error(int fallback) { throw error_from_last_error(GetLastError(), fallback); }

}  // namespace

void Kill(std::string_view path) {
  if (!DeleteFileA(std::string(path).c_str())) raise_last_error(error::file_not_found);
}

void MkDir(std::string_view path) {
  // An existing folder or file of that name is an access error, as is anything unknown.
  if (!CreateDirectoryA(std::string(path).c_str(), nullptr)) raise_last_error(error::path_file_access_error);
}

void RmDir(std::string_view path) {
  if (RemoveDirectoryA(std::string(path).c_str())) return;
  const DWORD code = GetLastError();
  // A folder that is not there is a missing path, whichever of the two codes says so.
  if (code == ERROR_FILE_NOT_FOUND) throw RuntimeError(error::path_not_found);
  throw error_from_last_error(code, error::path_file_access_error);
}

void FileCopy(std::string_view from, std::string_view to) {
  if (!CopyFileA(std::string(from).c_str(), std::string(to).c_str(), FALSE)) {
    raise_last_error(error::path_file_access_error);
  }
}

BinaryFile::~BinaryFile() { Close(); }

BinaryFile::BinaryFile(BinaryFile&& other) noexcept
    : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}

BinaryFile& BinaryFile::operator=(BinaryFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
  }
  return *this;
}

BinaryFile BinaryFile::Open(std::string_view path) {
  const HANDLE handle = CreateFileA(std::string(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) raise_last_error(error::path_file_access_error);
  return BinaryFile(handle);
}

std::size_t BinaryFile::GetBytes(std::span<std::byte> buffer) {
  if (!is_open()) raise_error(error::bad_file_name_or_number);
  std::size_t done = 0;
  while (done < buffer.size()) {
    const auto wanted = static_cast<DWORD>(std::min(buffer.size() - done, largest_transfer));
    DWORD read = 0;
    if (!ReadFile(handle_, buffer.data() + done, wanted, &read, nullptr)) raise_last_error(error::device_io_error);
    if (read == 0) break;  // end of the file
    done += read;
  }
  return done;
}

void BinaryFile::PutBytes(std::span<const std::byte> bytes) {
  if (!is_open()) raise_error(error::bad_file_name_or_number);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const auto chunk = static_cast<DWORD>(std::min(bytes.size() - done, largest_transfer));
    DWORD written = 0;
    if (!WriteFile(handle_, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
      raise_last_error(error::device_io_error);
    }
    done += written;
  }
}

std::uint64_t BinaryFile::Length() const {
  if (!is_open()) raise_error(error::bad_file_name_or_number);
  constexpr DWORD invalid_file_size = 0xFFFFFFFF;
  DWORD high = 0;
  SetLastError(ERROR_SUCCESS);
  const DWORD low = GetFileSize(handle_, &high);
  if (low == invalid_file_size && GetLastError() != ERROR_SUCCESS) raise_last_error(error::device_io_error);
  return (std::uint64_t{high} << 32) | low;
}

void BinaryFile::Close() noexcept {
  if (is_open()) CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE));
}

}  // namespace toolkit
