// Pictures of the toolkit: decoded pixels (JPEG baseline and progressive, ICO), the picture a
// picture box holds (decoded when first needed), and the saving of a picture as an
// uncompressed 24-bit bottom-up Windows bitmap file.
#pragma once

#include "platform/win32.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace toolkit {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgr;   // top-down rows, 3 bytes per pixel (blue, green, red), no padding
  std::vector<std::uint8_t> mask;  // icons: one byte per pixel, 1 = transparent; empty otherwise
  bool empty() const { return width <= 0 || height <= 0; }
};

// The largest picture the toolkit decodes or saves: at most 16384 pixels a side and at most
// 16,777,216 pixels in all (the area of 4096 x 4096, 48 MiB of pixels). A picture's size is
// read from its header and checked against this before anything is allocated for it.
inline constexpr std::int64_t kLargestPictureSide = 16384;
inline constexpr std::int64_t kLargestPicturePixels = std::int64_t{4096} * 4096;
bool PictureSizeIsSupported(std::int64_t width, std::int64_t height);

// Decodes a JPEG (baseline or progressive, Huffman-coded) or ICO file held in memory.
// Anything else, any damaged or truncated data, an arithmetic-coded JPEG, and a picture
// larger than the limit above raise error 481 "Invalid picture".
Picture LoadPicture(std::span<const std::uint8_t> data);

// The picture of a picture box: the encoded data, whose lifetime is the program's (a
// picture built into it), decoded the first time its pixels are asked for. A picture no one
// draws or asks for (a hidden box's) never takes the memory of its pixels, and saving it
// decodes it straight into the file.
class StdPicture {
 public:
  StdPicture() = default;
  // Data that is neither JPEG nor ICO raises error 481 here; damage further in raises it
  // where the pixels are first needed.
  explicit StdPicture(std::span<const std::uint8_t> data);

  bool empty() const { return data_.empty(); }
  std::span<const std::uint8_t> data() const { return data_; }
  bool decoded() const { return pixels_.has_value(); }
  // Decodes on the first call (error 481 for damaged data, which stays undecoded).
  const Picture& Pixels() const;

 private:
  std::span<const std::uint8_t> data_;
  mutable std::optional<Picture> pixels_;
};

// --- the bitmap file SavePicture writes, in one place ---
// A BITMAPFILEHEADER and a BITMAPINFOHEADER (14 + 40 bytes), then the rows from offset 54:
// 24 bits per pixel (blue, green, red), uncompressed, no colour table, bottom row first, each
// row padded with zeros to a multiple of 4 bytes.

// The bytes of one row of a bitmap of this width and bit count, padded to 4 bytes.
constexpr std::uint64_t BitmapRowBytes(std::uint64_t width, std::uint64_t bits_per_pixel = 24) {
  return (width * bits_per_pixel + 31) / 32 * 4;
}
inline constexpr std::uint32_t kBitmapPixelOffset = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
static_assert(kBitmapPixelOffset == 54);

struct BitmapHeaders {
  BITMAPFILEHEADER file;
  BITMAPINFOHEADER info;
};
// The two headers SavePicture writes for a picture of this size (one within the limit).
BitmapHeaders BitmapHeadersFor(std::int32_t width, std::int32_t height);

// Writes the picture to windows_path ("C:\dir\file") as the bitmap file above. A file
// already there is replaced. Fails with the run-time error of the file system (76 when the
// folder is missing, 75 when it cannot be written); an empty picture, or one whose pixels do
// not match its size or pass the limit, is error 5 and makes no file.
void SavePicture(const Picture& picture, std::string_view windows_path);
// The same for a box's picture. A JPEG not yet decoded goes into the file as it is decoded,
// never whole in memory; when its data turns out damaged the file is deleted again and error
// 481 raised.
void SavePicture(const StdPicture& picture, std::string_view windows_path);

}  // namespace toolkit
