// The check of the bitmap layout LoadGLTextures reads back (see texture_layout.h), against
// the headers the toolkit's picture saving writes.
#include "viewer/texture_layout.h"

#include "toolkit/picture.h"

#include <limits>

namespace texture_layout {
namespace {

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
  if (bytes > std::numeric_limits<std::int32_t>::max()) return 0;
  const toolkit::BitmapHeaders saved = toolkit::BitmapHeadersFor(info.biWidth, info.biHeight);
  if (!same(file, saved.file) || !same(info, saved.info) || file_length != saved.file.bfSize) return 0;
  return static_cast<std::int32_t>(bytes);
}

}  // namespace texture_layout
