// Pictures of the toolkit: decoded pixels (JPEG baseline and progressive, ICO), the picture a
// picture box holds (decoded when first needed), and the saving of a picture as an
// uncompressed 24-bit bottom-up Windows bitmap file.
#pragma once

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

// Decodes a JPEG or ICO file held in memory. Anything else, and any damaged or truncated
// data, raises error 481 "Invalid picture"; a picture whose pixel bytes pass the 32-bit
// signed range is refused the same way.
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

// Writes the picture to windows_path ("C:\dir\file") as a Windows bitmap: 14-byte file
// header, 40-byte info header, 24 bits per pixel, no colour table, rows bottom row first,
// each padded to a multiple of 4 bytes, from offset 54. A file already there is replaced.
// Fails with the run-time error of the file system (76 when the folder is missing, 75 when
// it cannot be written); an empty picture is error 5.
void SavePicture(const Picture& picture, std::string_view windows_path);
// The same for a box's picture. A JPEG not yet decoded goes into the file as it is decoded,
// never whole in memory; when its data turns out damaged the file is deleted again and error
// 481 raised.
void SavePicture(const StdPicture& picture, std::string_view windows_path);

// The bytes of the bitmap file that SavePicture writes.
std::vector<std::uint8_t> bitmap_file_bytes(const Picture& picture);

}  // namespace toolkit
