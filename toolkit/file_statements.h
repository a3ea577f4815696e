// The toolkit's file statements over kernel32 (Kill, MkDir, RmDir, FileCopy, and a file open
// for binary reading and writing), each raising the run-time error its failure means.
// Paths are Windows paths ("C:\morvisk\vestrano.com").
#pragma once

#include "platform/win32.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>

namespace toolkit {

void Kill(std::string_view path);                           // 53 missing, 75 not allowed
void MkDir(std::string_view path);                          // 75 exists, 76 parent missing
void RmDir(std::string_view path);                          // 75 not empty, 76 missing
void FileCopy(std::string_view from, std::string_view to);  // 53 source missing, 76, 75

// Open path For Binary Access Read Write: a missing file is created empty. Reading and
// writing go on from the current position, which starts at the beginning. Move-only; closes
// itself. A default-made BinaryFile is not open: reading, writing and Length raise error 52,
// closing does nothing.
class BinaryFile {
 public:
  BinaryFile() = default;
  ~BinaryFile();
  BinaryFile(BinaryFile&& other) noexcept;
  BinaryFile& operator=(BinaryFile&& other) noexcept;
  BinaryFile(const BinaryFile&) = delete;
  BinaryFile& operator=(const BinaryFile&) = delete;

  // 76 when the folder is missing, 75 when the file may not be opened.
  static BinaryFile Open(std::string_view path);

  bool is_open() const { return handle_ != INVALID_HANDLE_VALUE; }

  // Reads sizeof(T) bytes into a record; the bytes the file does not hold (past its end)
  // become 0.
  template <class T>
  void Get(T& record) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::byte bytes[sizeof(T)] = {};
    GetBytes(std::as_writable_bytes(std::span(bytes)));
    std::memcpy(&record, bytes, sizeof(T));
  }
  // Fills the buffer from the file as far as the file holds bytes; the rest of the buffer
  // keeps what it held. Returns the count read.
  std::size_t GetBytes(std::span<std::byte> buffer);
  std::size_t GetBytes(std::span<std::uint8_t> buffer) { return GetBytes(std::as_writable_bytes(buffer)); }

  template <class T>
  void Put(const T& record) {
    static_assert(std::is_trivially_copyable_v<T>);
    PutBytes(std::as_bytes(std::span(&record, 1)));
  }
  void PutBytes(std::span<const std::byte> bytes);
  void PutBytes(std::span<const std::uint8_t> bytes) { PutBytes(std::as_bytes(bytes)); }

  std::uint64_t Length() const;
  void Close() noexcept;

 private:
  explicit BinaryFile(HANDLE handle) : handle_(handle) {}
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace toolkit
