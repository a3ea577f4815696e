// The check of the bitmap layout LoadGLTextures reads back (see texture_layout.h).
#include "viewer/texture_layout.h"

#include <limits>

namespace texture_layout {

std::int32_t PixelBytes(const BITMAPINFOHEADER& info, std::uint64_t file_length) {
  if (info.biBitCount != 24 || info.biWidth <= 0 || info.biHeight <= 0) return 0;
  const std::int64_t row = std::int64_t{info.biWidth} * 3;
  if (row % 4 != 0) return 0;
  const std::int64_t bytes = row * info.biHeight;
  if (bytes > std::numeric_limits<std::int32_t>::max()) return 0;
  if (file_length < kHeaderBytes || static_cast<std::uint64_t>(bytes) > file_length - kHeaderBytes) return 0;
  return static_cast<std::int32_t>(bytes);
}

}  // namespace texture_layout
