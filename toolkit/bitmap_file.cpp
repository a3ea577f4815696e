// Saving a picture as a Windows bitmap file: 14-byte file header, 40-byte info header,
// 24 bits per pixel, no colour table, rows bottom-up and padded to 4 bytes, from offset 54;
// written through CreateFileA/WriteFile a quarter megabyte at a time.
#include "toolkit/picture.h"

#include "platform/win32.h"
#include "toolkit/picture_codecs.h"
#include "toolkit/runtime_error.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <string>

namespace toolkit {
namespace {

constexpr std::uint32_t file_header_size = 14;
constexpr std::uint32_t info_header_size = 40;
constexpr std::uint32_t pixel_offset = file_header_size + info_header_size;

class LittleEndianWriter {
 public:
  explicit LittleEndianWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  void u16(std::uint16_t v) {
    out_.push_back(static_cast<std::uint8_t>(v));
    out_.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  void u32(std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out_.push_back(static_cast<std::uint8_t>(v >> shift));
  }

 private:
  std::vector<std::uint8_t>& out_;
};

// Closes a file handle when it goes out of scope.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace

namespace {

// Produces the bitmap file of `picture` in pieces of at most about `piece_size` bytes, each
// handed to `emit`, so a file can be written without holding a second copy of the picture.
template <class Emit>
void produce_bitmap_file(const Picture& picture, std::size_t piece_size, Emit&& emit) {
  if (picture.empty() || !picture_codecs::size_is_supported(picture.width, picture.height) ||
      picture.bgr.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 3) {
    raise_error(error::invalid_procedure_call);
  }
  const auto width = static_cast<std::uint32_t>(picture.width);
  const auto height = static_cast<std::uint32_t>(picture.height);
  const std::uint32_t row_bytes = width * 3;
  const std::uint32_t padded_row = (row_bytes + 3) / 4 * 4;
  const std::uint32_t image_size = padded_row * height;
  const std::uint32_t file_size = pixel_offset + image_size;

  std::vector<std::uint8_t> piece;
  piece.reserve(std::min<std::size_t>(file_size, piece_size) + padded_row);
  LittleEndianWriter write(piece);
  // BITMAPFILEHEADER
  piece.push_back('B');
  piece.push_back('M');
  write.u32(file_size);
  write.u16(0);
  write.u16(0);
  write.u32(pixel_offset);
  // BITMAPINFOHEADER
  write.u32(info_header_size);
  write.u32(width);
  write.u32(height);  // positive: rows bottom-up
  write.u16(1);       // planes
  write.u16(24);      // bits per pixel
  write.u32(BI_RGB);
  write.u32(image_size);
  write.u32(0);  // pixels per metre, x
  write.u32(0);  // pixels per metre, y
  write.u32(0);  // colours used
  write.u32(0);  // colours important
  // Pixel rows, bottom row first, each padded with zeros to a multiple of 4 bytes.
  for (std::uint32_t stored = 0; stored < height; ++stored) {
    const auto source = picture.bgr.begin() + static_cast<std::ptrdiff_t>((height - 1 - stored) * std::size_t{row_bytes});
    piece.insert(piece.end(), source, source + row_bytes);
    piece.resize(piece.size() + (padded_row - row_bytes), 0);
    if (piece.size() >= piece_size) {
      emit(std::span<const std::uint8_t>(piece));
      piece.clear();
    }
  }
  if (!piece.empty()) emit(std::span<const std::uint8_t>(piece));
}

}  // namespace

std::vector<std::uint8_t> bitmap_file_bytes(const Picture& picture) {
  std::vector<std::uint8_t> file;
  produce_bitmap_file(picture, std::numeric_limits<std::size_t>::max(),
                      [&](std::span<const std::uint8_t> piece) { file.insert(file.end(), piece.begin(), piece.end()); });
  return file;
}

void SavePicture(const Picture& picture, std::string_view windows_path) {
  // Checks the picture before the file is made, so a bad picture leaves no file behind.
  if (picture.empty()) raise_error(error::invalid_procedure_call);
  const std::string path(windows_path);
  const FileHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) throw error_from_last_error(GetLastError(), error::path_file_access_error);
  constexpr std::size_t piece_size = std::size_t{1} << 18;
  produce_bitmap_file(picture, piece_size, [&](std::span<const std::uint8_t> piece) {
    DWORD written = 0;
    if (!WriteFile(file.get(), piece.data(), static_cast<DWORD>(piece.size()), &written, nullptr) ||
        written != piece.size()) {
      throw error_from_last_error(GetLastError(), error::device_io_error);
    }
  });
}

}  // namespace toolkit
