// Saving a picture as a Windows bitmap file: 14-byte file header, 40-byte info header,
// 24 bits per pixel, no colour table, rows bottom-up and padded to 4 bytes, from offset 54;
// written through CreateFileA/WriteFile a quarter megabyte at a time; a JPEG not yet decoded
// is decoded straight into the file, band by band, each band at its place.
#include "toolkit/picture.h"

#include "platform/win32.h"
#include "toolkit/picture_codecs.h"
#include "toolkit/runtime_error.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <span>
#include <string>

namespace toolkit {
namespace {

constexpr std::uint32_t file_header_size = 14;
constexpr std::uint32_t info_header_size = 40;
constexpr std::uint32_t pixel_offset = file_header_size + info_header_size;
constexpr std::uint32_t piece_bytes = std::uint32_t{1} << 18;  // what one WriteFile writes, about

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

std::uint32_t padded_row_bytes(std::uint32_t width) { return (width * 3 + 3) / 4 * 4; }

// The two headers of a bitmap of this size, appended to `out`.
void append_headers(std::vector<std::uint8_t>& out, std::uint32_t width, std::uint32_t height) {
  const std::uint32_t image_size = padded_row_bytes(width) * height;
  LittleEndianWriter write(out);
  // BITMAPFILEHEADER
  out.push_back('B');
  out.push_back('M');
  write.u32(pixel_offset + image_size);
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
}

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
  const std::uint32_t padded_row = padded_row_bytes(width);
  const std::uint32_t file_size = pixel_offset + padded_row * height;

  std::vector<std::uint8_t> piece;
  piece.reserve(std::min<std::size_t>(file_size, piece_size) + padded_row);
  append_headers(piece, width, height);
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

namespace {

// A new file for writing (an old one is replaced), for the caller to own at once.
HANDLE create_file(const std::string& path) {
  const HANDLE file =
      CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw error_from_last_error(GetLastError(), error::path_file_access_error);
  return file;
}

void write_all(const FileHandle& file, std::span<const std::uint8_t> bytes) {
  DWORD written = 0;
  if (!WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
      written != bytes.size()) {
    throw error_from_last_error(GetLastError(), error::device_io_error);
  }
}

// Writes a JPEG's rows into a bitmap file as the decoder makes them: the headers first, then
// the rows in bands of up to a quarter megabyte, each band with its rows turned over and
// written at its place, so the decoder's top row ends up last in the file. A failure is kept
// as its error number, since the decoder's callbacks may not throw.
class BitmapRowWriter final : public picture_codecs::RowSink {
 public:
  explicit BitmapRowWriter(std::string path) : path_(std::move(path)) {}

  bool begin(int width, int height) noexcept override {
    return attempt([&] {
      file_.emplace(create_file(path_));
      height_ = static_cast<std::uint32_t>(height);
      padded_row_ = padded_row_bytes(static_cast<std::uint32_t>(width));
      std::vector<std::uint8_t> headers;
      append_headers(headers, static_cast<std::uint32_t>(width), height_);
      write_all(*file_, headers);
      band_rows_ = std::clamp<std::uint32_t>(piece_bytes / padded_row_, 1, height_);
      band_.assign(std::size_t{band_rows_} * padded_row_, 0);
    });
  }

  bool row(std::span<const std::uint8_t> bgr) noexcept override {
    return attempt([&] {
      // The band holding decoded rows [band_start, band_end), kept bottom row first.
      const std::uint32_t band_start = rows_done_ / band_rows_ * band_rows_;
      const std::uint32_t band_end = std::min(band_start + band_rows_, height_);
      const std::size_t slot = band_end - 1 - rows_done_;
      std::copy(bgr.begin(), bgr.end(), band_.begin() + static_cast<std::ptrdiff_t>(slot * padded_row_));
      if (++rows_done_ < band_end) return;
      const auto offset = static_cast<LONG>(pixel_offset + std::uint64_t{height_ - band_end} * padded_row_);
      if (SetFilePointer(file_->get(), offset, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
        throw error_from_last_error(GetLastError(), error::device_io_error);
      }
      write_all(*file_, std::span<const std::uint8_t>(band_).first(std::size_t{band_end - band_start} * padded_row_));
    });
  }

  int failure() const { return failure_; }

  // Closes and deletes a file left unfinished.
  void Discard() {
    if (!file_.has_value()) return;
    file_.reset();
    DeleteFileA(path_.c_str());
  }

 private:
  template <class F>
  bool attempt(F&& step) noexcept {
    try {
      step();
      return true;
    } catch (const RuntimeError& error) {
      failure_ = error.number();
    } catch (const std::bad_alloc&) {
      failure_ = error::out_of_memory;
    }
    return false;
  }

  std::string path_;
  std::optional<FileHandle> file_;
  std::uint32_t height_ = 0;
  std::uint32_t padded_row_ = 0;
  std::uint32_t band_rows_ = 1;
  std::uint32_t rows_done_ = 0;
  std::vector<std::uint8_t> band_;  // rows padded to 4 bytes; the padding stays 0
  int failure_ = 0;
};

}  // namespace

void SavePicture(const Picture& picture, std::string_view windows_path) {
  // Checks the picture before the file is made, so a bad picture leaves no file behind.
  if (picture.empty()) raise_error(error::invalid_procedure_call);
  const FileHandle file(create_file(std::string(windows_path)));
  produce_bitmap_file(picture, piece_bytes, [&](std::span<const std::uint8_t> piece) { write_all(file, piece); });
}

void SavePicture(const StdPicture& picture, std::string_view windows_path) {
  if (picture.decoded() || !picture_codecs::looks_like_jpeg(picture.data())) {
    SavePicture(picture.Pixels(), windows_path);
    return;
  }
  BitmapRowWriter writer{std::string(windows_path)};
  const picture_codecs::RowsResult result = picture_codecs::decode_jpeg_rows(picture.data(), writer);
  if (result == picture_codecs::RowsResult::ok) return;
  writer.Discard();
  if (result == picture_codecs::RowsResult::stopped) raise_error(writer.failure());
  raise_error(result == picture_codecs::RowsResult::out_of_memory ? error::out_of_memory : error::invalid_picture);
}

}  // namespace toolkit
