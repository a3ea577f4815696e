// The one bitmap layout LoadGLTextures uploads: what the toolkit's picture saving writes (24
// bits per pixel, uncompressed rows right after the 54 header bytes, each row a multiple of 4
// bytes). Anything else gives the empty texture, so the upload never reads past its buffer.
#pragma once

#include "platform/win32.h"

#include <cstdint>

namespace texture_layout {

// The 14-byte file header as one record (read, never used).
#pragma pack(push, 1)
struct FileHeader {
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
};
#pragma pack(pop)
static_assert(sizeof(FileHeader) == 14);

inline constexpr std::uint64_t kHeaderBytes = 14 + 40;

// The pixel bytes (width x height x 3) of a header that describes the 24-bit layout and whose
// rows the file holds after the headers; 0 for any other header: another bit count, a width
// or height of 0 or less, a row length that is not a multiple of 4, a byte count beyond the
// 32-bit signed range or beyond the file.
std::int32_t PixelBytes(const BITMAPINFOHEADER& info, std::uint64_t file_length);

}  // namespace texture_layout
