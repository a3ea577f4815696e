// The one bitmap layout LoadGLTextures uploads: exactly what the toolkit's picture saving
// writes (its headers, 24 bits per pixel, uncompressed rows from offset 54, nothing after
// them), for pictures whose rows are a multiple of 4 bytes. Anything else gives the empty
// texture, so the upload never reads past its buffer and never takes other data for pixels.
#pragma once

#include "platform/win32.h"

#include <cstdint>

namespace texture_layout {

// The pixel bytes (width x height x 3) when both headers are the ones the saving writes for
// their width and height and the file is exactly that long; 0 for anything else: another
// signature, pixel offset, header size, plane count, bit count, compression or colour table,
// a width or height of 0 or less or past the toolkit's picture size limit, a row length that
// is not a multiple of 4, or a file shorter or longer than the layout.
std::int32_t PixelBytes(const BITMAPFILEHEADER& file, const BITMAPINFOHEADER& info, std::uint64_t file_length);

}  // namespace texture_layout
