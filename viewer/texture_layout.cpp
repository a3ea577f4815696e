// The check of the bitmap layout LoadGLTextures reads back (see texture_layout.h), against
// the headers the toolkit's picture saving writes, and the reading of the file.
#include "viewer/texture_layout.h"

#include "toolkit/file_statements.h"
#include "toolkit/picture.h"
#include "toolkit/runtime_error.h"

#include <algorithm>
#include <limits>
#include <span>

namespace texture_layout {
namespace {

// Every picture within the toolkit's size limit has its pixels counted by an int32.
static_assert(toolkit::kLargestPicturePixels * 3 <= std::numeric_limits<std::int32_t>::max());

bool same(const BITMAPFILEHEADER& a, const BITMAPFILEHEADER& b) {
  return a.bfType == b.bfType && a.bfSize == b.bfSize && a.bfReserved1 == b.bfReserved1 &&
         a.bfReserved2 == b.bfReserved2 && a.bfOffBits == b.bfOffBits;
}

bool same(const BITMAPINFOHEADER& a, const BITMAPINFOHEADER& b) {
  return a.biSize == b.biSize && a.biWidth == b.biWidth && a.biHeight == b.biHeight && a.biPlanes == b.biPlanes &&
         a.biBitCount == b.biBitCount && a.biCompression == b.biCompression && a.biSizeImage == b.biSizeImage &&
         a.biXPelsPerMeter == b.biXPelsPerMeter && a.biYPelsPerMeter == b.biYPelsPerMeter &&
         a.biClrUsed == b.biClrUsed && a.biClrImportant == b.biClrImportant;
}

}  // namespace

std::int32_t PixelBytes(const BITMAPFILEHEADER& file, const BITMAPINFOHEADER& info, std::uint64_t file_length) {
  // No picture past the toolkit's size limit is ever saved, so none is read.
  if (!toolkit::PictureSizeIsSupported(info.biWidth, info.biHeight)) return 0;
  const std::int64_t row = std::int64_t{info.biWidth} * 3;
  if (row % 4 != 0) return 0;  // so the rows follow one another without fill bytes
  const std::int64_t bytes = row * info.biHeight;
  const toolkit::BitmapHeaders saved = toolkit::BitmapHeadersFor(info.biWidth, info.biHeight);
  if (!same(file, saved.file) || !same(info, saved.info) || file_length != saved.file.bfSize) return 0;
  return static_cast<std::int32_t>(bytes);
}

TexturePixels ReadBitmap(std::string_view windows_path) {
  using toolkit::resume_next;
  TexturePixels read;
  BITMAPFILEHEADER file_header{};
  BITMAPINFOHEADER info_header{};
  toolkit::BinaryFile file;
  resume_next([&] { file = toolkit::BinaryFile::Open(windows_path); });
  resume_next([&] { file.Get(file_header); });
  resume_next([&] { file.Get(info_header); });
  resume_next([&] { read.bytes = PixelBytes(file_header, info_header, file.Length()); });
  // The buffer is filled by the read and only its unread rest zeroed, so that each of its
  // pages is touched once, by the read.
  std::size_t bytes_read = 0;
  resume_next([&] {
    if (read.bytes > 0) read.pixels = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(read.bytes));
  });
  resume_next([&] {
    if (read.pixels) bytes_read = file.GetBytes(std::span(read.pixels.get(), static_cast<std::size_t>(read.bytes)));
  });
  if (read.pixels) {
    std::fill(read.pixels.get() + bytes_read, read.pixels.get() + read.bytes, std::uint8_t{0});
    read.width = info_header.biWidth;
    read.height = info_header.biHeight;
  } else {
    read.bytes = 0;
  }
  resume_next([&] { file.Close(); });
  return read;
}

}  // namespace texture_layout
