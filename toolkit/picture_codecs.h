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

}  // namespace toolkit::picture_codecs
