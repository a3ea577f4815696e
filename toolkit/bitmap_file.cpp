// Saving a picture as a Windows bitmap file (the layout picture.h gives): its two headers as
// Windows declares them, then the rows bottom-up, padded to 4 bytes. One writer for both
// kinds of picture: it takes rows top row first, as a JPEG decoder makes them or a decoded
// picture holds them, and writes them through CreateFileA/WriteFile in bands of about a
// quarter megabyte, each band at its place.
#include "toolkit/picture.h"

#include "platform/win32.h"
#include "toolkit/picture_codecs.h"
#include "toolkit/runtime_error.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <string>

namespace toolkit {

// The headers are written as the records lie in memory, which is the file's little-endian
// order on every machine Windows and this layer run on.
static_assert(std::endian::native == std::endian::little);

BitmapHeaders BitmapHeadersFor(std::int32_t width, std::int32_t height) {
  const auto image_size = static_cast<DWORD>(BitmapRowBytes(static_cast<std::uint64_t>(width)) *
                                             static_cast<std::uint64_t>(height));
  BitmapHeaders headers{};
  headers.file.bfType = 0x4D42;  // "BM"
  headers.file.bfSize = kBitmapPixelOffset + image_size;
  headers.file.bfOffBits = kBitmapPixelOffset;
  headers.info.biSize = sizeof(BITMAPINFOHEADER);
  headers.info.biWidth = width;
  headers.info.biHeight = height;  // positive: rows bottom-up
  headers.info.biPlanes = 1;
  headers.info.biBitCount = 24;
  headers.info.biCompression = BI_RGB;
  headers.info.biSizeImage = image_size;
  return headers;
}

namespace {

constexpr std::uint32_t piece_bytes = std::uint32_t{1} << 18;  // what one WriteFile writes, about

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

template <class Record>
void write_record(const FileHandle& file, const Record& record) {
  write_all(file, std::span(reinterpret_cast<const std::uint8_t*>(&record), sizeof record));
}

// Writes rows into a bitmap file as they come, top row first: the headers first, then the
// rows in bands of up to a quarter megabyte, each band with its rows turned over and written
// at its place, so the top row ends up last in the file. A failure is kept as its error
// number, since a decoder's callbacks may not throw.
class BitmapRowWriter final : public picture_codecs::RowSink {
 public:
  explicit BitmapRowWriter(std::string path) : path_(std::move(path)) {}

  bool begin(int width, int height) noexcept override {
    return attempt([&] {
      file_.emplace(create_file(path_));
      height_ = static_cast<std::uint32_t>(height);
      padded_row_ = static_cast<std::uint32_t>(BitmapRowBytes(static_cast<std::uint32_t>(width)));
      const BitmapHeaders headers = BitmapHeadersFor(width, height);
      write_record(*file_, headers.file);
      write_record(*file_, headers.info);
      band_rows_ = std::clamp<std::uint32_t>(piece_bytes / padded_row_, 1, height_);
      band_.assign(std::size_t{band_rows_} * padded_row_, 0);
    });
  }

  bool row(std::span<const std::uint8_t> bgr) noexcept override {
    return attempt([&] {
      // The band holding rows [band_start, band_end), kept bottom row first.
      const std::uint32_t band_start = rows_done_ / band_rows_ * band_rows_;
      const std::uint32_t band_end = std::min(band_start + band_rows_, height_);
      const std::size_t slot = band_end - 1 - rows_done_;
      std::copy(bgr.begin(), bgr.end(), band_.begin() + static_cast<std::ptrdiff_t>(slot * padded_row_));
      if (++rows_done_ < band_end) return;
      const auto offset = static_cast<LONG>(kBitmapPixelOffset + std::uint64_t{height_ - band_end} * padded_row_);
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

// Hands the writer's failure on as the run-time error it was, the file deleted.
[[noreturn]] void fail(BitmapRowWriter& writer, int number) {
  writer.Discard();
  raise_error(number);
}

}  // namespace

void SavePicture(const Picture& picture, std::string_view windows_path) {
  // Checks the picture before the file is made, so a bad picture leaves no file behind.
  if (picture.empty() || !PictureSizeIsSupported(picture.width, picture.height) ||
      picture.bgr.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 3) {
    raise_error(error::invalid_procedure_call);
  }
  BitmapRowWriter writer{std::string(windows_path)};
  if (!writer.begin(picture.width, picture.height)) fail(writer, writer.failure());
  const std::size_t row_bytes = static_cast<std::size_t>(picture.width) * 3;
  for (std::size_t at = 0; at < picture.bgr.size(); at += row_bytes) {
    if (!writer.row(std::span(picture.bgr).subspan(at, row_bytes))) fail(writer, writer.failure());
  }
}

void SavePicture(const StdPicture& picture, std::string_view windows_path) {
  if (picture.decoded() || !picture_codecs::looks_like_jpeg(picture.data())) {
    SavePicture(picture.Pixels(), windows_path);
    return;
  }
  BitmapRowWriter writer{std::string(windows_path)};
  const picture_codecs::RowsResult result = picture_codecs::decode_jpeg_rows(picture.data(), writer);
  if (result == picture_codecs::RowsResult::ok) return;
  if (result == picture_codecs::RowsResult::stopped) fail(writer, writer.failure());
  fail(writer, result == picture_codecs::RowsResult::out_of_memory ? error::out_of_memory : error::invalid_picture);
}

}  // namespace toolkit
