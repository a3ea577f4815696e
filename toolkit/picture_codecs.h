// Internal to the toolkit's pictures: the decoders LoadPicture chooses between.
#pragma once

#include "toolkit/picture.h"

#include <cstdint>
#include <span>

namespace toolkit::picture_codecs {

bool looks_like_jpeg(std::span<const std::uint8_t> data);
bool looks_like_ico(std::span<const std::uint8_t> data);

// Each raises error 481 on data it cannot decode, and on a picture past the size limit.
Picture decode_jpeg(std::span<const std::uint8_t> data);  // libjpeg-turbo, or OLE on Windows
Picture decode_ico(std::span<const std::uint8_t> data);

// Takes a JPEG's rows as they are decoded, so that a picture can be written out without
// being held whole. `begin` comes once the size is known (and within the size limit),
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
