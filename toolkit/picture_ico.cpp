// Decoding of icon files (ICO): the directory, the largest and deepest image, its 24- or
// 32-bit colour plane and its AND mask; every field is checked against the data it lies in.
#include "toolkit/picture_codecs.h"
#include "toolkit/runtime_error.h"

#include <cstdint>
#include <span>

namespace toolkit::picture_codecs {
namespace {

// Little-endian reads inside one span; any read past its end is an invalid picture.
class LittleEndian {
 public:
  explicit LittleEndian(std::span<const std::uint8_t> data) : data_(data) {}

  // Checks the offset before subtracting it, so size minus offset cannot wrap. A read is refused
  // when it would pass the end: with 10 bytes, offset 8 and count 3, only 2 remain, so it raises
  // error 481.
  std::span<const std::uint8_t> bytes(std::uint64_t offset, std::uint64_t count) const {
    if (offset > data_.size() || count > data_.size() - offset) raise_error(error::invalid_picture);
    return data_.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(count));
  }
  std::uint8_t u8(std::uint64_t offset) const { return bytes(offset, 1)[0]; }
  std::uint16_t u16(std::uint64_t offset) const {
    const auto b = bytes(offset, 2);
    // Low byte first: the bytes 0x34 0x12 give 0x1234.
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
  }
  std::uint32_t u32(std::uint64_t offset) const {
    const auto b = bytes(offset, 4);
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  }
  // The same four bytes taken as signed, so a stored 0xFFFFFFFF reads as -1 rather than a huge
  // positive width.
  std::int32_t i32(std::uint64_t offset) const { return static_cast<std::int32_t>(u32(offset)); }

 private:
  std::span<const std::uint8_t> data_;
};

constexpr std::uint64_t directory_size = 6;
constexpr std::uint64_t entry_size = 16;
constexpr std::uint32_t info_header_size = sizeof(BITMAPINFOHEADER);

struct DirectoryEntry {
  std::uint32_t area = 0;
  std::uint16_t bit_count = 0;
  std::uint32_t bytes_in_resource = 0;
  std::uint32_t image_offset = 0;
};

DirectoryEntry read_entry(const LittleEndian& file, std::uint64_t at) {
  // A side stored as 0 stands for 256. An entry of 0 and 0 has area 65536, and one of 16 and 16
  // has area 256. The bit count lies at +6, the resource size at +8 and the image offset at +12.
  const auto side = [](std::uint8_t v) { return v == 0 ? 256u : static_cast<std::uint32_t>(v); };
  return DirectoryEntry{side(file.u8(at)) * side(file.u8(at + 1)), file.u16(at + 6),
                        file.u32(at + 8), file.u32(at + 12)};
}

// The largest image, and of those the deepest.
DirectoryEntry choose_entry(const LittleEndian& file) {
  // The reserved word must be 0 and the type must be 1; anything else is not an icon directory.
  if (file.u16(0) != 0 || file.u16(2) != 1) raise_error(error::invalid_picture);
  const std::uint16_t count = file.u16(4);
  if (count == 0) raise_error(error::invalid_picture);
  DirectoryEntry best = read_entry(file, directory_size);
  for (std::uint16_t i = 1; i < count; ++i) {
    // Entries follow the 6-byte header at 16 bytes each, so entry 2 starts at 38. A count larger
    // than the data holds fails in the reads. Only a strictly better entry replaces the best, so
    // on equal area and depth the earlier entry wins.
    const DirectoryEntry entry = read_entry(file, directory_size + i * entry_size);
    if (entry.area > best.area || (entry.area == best.area && entry.bit_count > best.bit_count)) {
      best = entry;
    }
  }
  return best;
}

Picture decode_image(const LittleEndian& image) {
  const std::uint32_t header_size = image.u32(0);
  const std::int32_t width = image.i32(4);
  // The height stored here counts both planes, so it must be positive and even. For example, 64
  // means 32 rows of colour and then 32 rows of mask.
  const std::int32_t stacked_height = image.i32(8);  // colour plane and mask, one above the other
  const std::uint16_t bit_count = image.u16(14);
  const std::uint32_t compression = image.u32(16);
  const std::uint32_t colours_used = image.u32(32);
  if (header_size < info_header_size || stacked_height <= 0 || stacked_height % 2 != 0 ||
      (bit_count != 24 && bit_count != 32) || compression != 0 ||
      !PictureSizeIsSupported(width, stacked_height / 2)) {
    raise_error(error::invalid_picture);
  }
  const int height = stacked_height / 2;
  const std::uint64_t colour_stride = BitmapRowBytes(static_cast<std::uint64_t>(width), bit_count);
  const std::uint64_t mask_stride = BitmapRowBytes(static_cast<std::uint64_t>(width), 1);
  // The colour plane starts after the header and its table of 4-byte colours; a 40-byte header
  // with no colours puts it at 40.
  const std::uint64_t colour_at = std::uint64_t{header_size} + std::uint64_t{colours_used} * 4;
  // Both planes are checked to fit inside the image's span here, so every pointer taken in the
  // loops below stays within them. The mask follows straight after the colour plane.
  const auto colour = image.bytes(colour_at, colour_stride * static_cast<std::uint64_t>(height));
  const auto and_mask =
      image.bytes(colour_at + colour.size(), mask_stride * static_cast<std::uint64_t>(height));

  Picture picture;
  picture.width = width;
  picture.height = height;
  const auto pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  picture.bgr.resize(pixels * 3);
  picture.mask.resize(pixels);
  const std::size_t bytes_per_pixel = bit_count / 8;
  bool uses_alpha = false;
  for (int y = 0; y < height; ++y) {
    // With a height of 32, output row 0 reads stored row 31.
    const auto stored_row = static_cast<std::size_t>(height - 1 - y);  // rows lie bottom-up
    const auto* source = colour.data() + stored_row * colour_stride;
    const auto* mask_row = and_mask.data() + stored_row * mask_stride;
    for (int x = 0; x < width; ++x) {
      const std::size_t pixel = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                static_cast<std::size_t>(x);
      const auto* s = source + static_cast<std::size_t>(x) * bytes_per_pixel;
      picture.bgr[pixel * 3 + 0] = s[0];
      picture.bgr[pixel * 3 + 1] = s[1];
      picture.bgr[pixel * 3 + 2] = s[2];
      // The leftmost pixel is the highest bit, so x = 10 reads bit 5 of mask byte 1.
      picture.mask[pixel] = (mask_row[x / 8] >> (7 - x % 8)) & 1;
      if (bytes_per_pixel == 4 && s[3] != 0) uses_alpha = true;
    }
  }
  // A 32-bit image whose alpha channel is used is transparent where alpha is 0; one whose
  // alpha is all 0 keeps to its AND mask.
  if (uses_alpha) {
    for (std::size_t pixel = 0; pixel < pixels; ++pixel) {
      // Recomputes the stored row from the output row, pixel / width. A mask value of 1 marks
      // transparency here, as it does in the AND mask.
      const std::size_t stored_row = static_cast<std::size_t>(height) - 1 - pixel / static_cast<std::size_t>(width);
      const std::size_t x = pixel % static_cast<std::size_t>(width);
      picture.mask[pixel] = colour[stored_row * colour_stride + x * 4 + 3] == 0 ? 1 : 0;
    }
  }
  return picture;
}

}  // namespace

Picture decode_ico(std::span<const std::uint8_t> data) {
  const LittleEndian file(data);
  const DirectoryEntry entry = choose_entry(file);
  // The image is read within its own resource, so the offsets in decode_image count from the
  // image's start and cannot reach past its stated size.
  return decode_image(LittleEndian(file.bytes(entry.image_offset, entry.bytes_in_resource)));
}

}  // namespace toolkit::picture_codecs
