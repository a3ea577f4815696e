// The one bitmap layout LoadGLTextures uploads: exactly what the toolkit's picture saving
// writes (its headers, 24 bits per pixel, uncompressed rows from offset 54, nothing after
// them), for pictures whose rows are a multiple of 4 bytes. Anything else gives the empty
// texture, so the upload never reads past its buffer and never takes other data for pixels.
// Also the reading of the file itself, which the texture loading does step by step.
#pragma once

#include "platform/win32.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace texture_layout {

// The pixel bytes (width x height x 3) when both headers are the ones the saving writes for
// their width and height and the file is exactly that long; 0 for anything else: another
// signature, pixel offset, header size, plane count, bit count, compression or colour table,
// a width or height of 0 or less or past the toolkit's picture size limit, a row length that
// is not a multiple of 4, or a file shorter or longer than the layout.
std::int32_t PixelBytes(const BITMAPFILEHEADER& file, const BITMAPINFOHEADER& info, std::uint64_t file_length);

// The pixels read back for the texture: width x height x 3 bytes, rows as they lie in the
// file; 0 x 0 and no pixels for any file that is not the layout.
struct TexturePixels {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t bytes = 0;
  std::unique_ptr<std::uint8_t[]> pixels;
};

// Opens the file (a missing one is made empty), reads the two headers, checks them, reads the
// rows into a buffer whose unread rest is 0, and closes the file; each step that fails is
// skipped and the next one runs, so a file that cannot be read gives 0 x 0.
TexturePixels ReadBitmap(std::string_view windows_path);

}  // namespace texture_layout
