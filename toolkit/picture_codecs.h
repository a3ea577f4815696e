// Internal to the toolkit's pictures: the decoders LoadPicture chooses between and the limit
// every decoded picture keeps to.
#pragma once

#include "toolkit/picture.h"

#include <cstdint>
#include <span>

namespace toolkit::picture_codecs {

// Pixel bytes of a picture, and of its bitmap file's rows, stay within the 32-bit signed
// range that the bitmap headers and the texture reader count in.
bool size_is_supported(std::int64_t width, std::int64_t height);

bool looks_like_jpeg(std::span<const std::uint8_t> data);
bool looks_like_ico(std::span<const std::uint8_t> data);

// Each raises error 481 on data it cannot decode.
Picture decode_jpeg(std::span<const std::uint8_t> data);  // libjpeg-turbo, or OLE on Windows
Picture decode_ico(std::span<const std::uint8_t> data);

// Takes a JPEG's rows as they are decoded, so that a picture can be written out without
// being held whole. `begin` comes once the size is known (and within the supported range),
// then `row` once per row, top row first; either may answer false to stop the decode.
class RowSink {
 public:
  virtual bool begin(int width, int height) noexcept = 0;
  virtual bool row(std::span<const std::uint8_t> bgr) noexcept = 0;

 protected:
  ~RowSink() = default;
};

enum class RowsResult { ok, invalid, out_of_memory, stopped };

// Decodes a JPEG into the sink; `invalid` for data decode_jpeg refuses with error 481.
RowsResult decode_jpeg_rows(std::span<const std::uint8_t> data, RowSink& sink);

}  // namespace toolkit::picture_codecs
