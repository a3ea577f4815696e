// LoadPicture: chooses the decoder by the data's signature; the size limit of pictures; the
// picture a box holds, decoded on demand.
#include "toolkit/picture.h"

#include "toolkit/picture_codecs.h"
#include "toolkit/runtime_error.h"

#include <limits>

namespace toolkit {
namespace picture_codecs {

bool size_is_supported(std::int64_t width, std::int64_t height) {
  constexpr std::int64_t largest_file = std::numeric_limits<std::int32_t>::max();
  constexpr std::int64_t largest_rows = largest_file - 54;  // after the two headers
  if (width <= 0 || height <= 0 || width > largest_file || height > largest_file) return false;
  const std::int64_t padded_row = (width * 3 + 3) / 4 * 4;
  return padded_row <= largest_rows / height;
}

bool looks_like_jpeg(std::span<const std::uint8_t> data) {
  return data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

bool looks_like_ico(std::span<const std::uint8_t> data) {
  return data.size() >= 4 && data[0] == 0 && data[1] == 0 && data[2] == 1 && data[3] == 0;
}

}  // namespace picture_codecs

Picture LoadPicture(std::span<const std::uint8_t> data) {
  if (picture_codecs::looks_like_jpeg(data)) return picture_codecs::decode_jpeg(data);
  if (picture_codecs::looks_like_ico(data)) return picture_codecs::decode_ico(data);
  raise_error(error::invalid_picture);
}

StdPicture::StdPicture(std::span<const std::uint8_t> data) : data_(data) {
  if (!picture_codecs::looks_like_jpeg(data) && !picture_codecs::looks_like_ico(data)) {
    raise_error(error::invalid_picture);
  }
}

const Picture& StdPicture::Pixels() const {
  static const Picture none;
  if (data_.empty()) return none;
  if (!pixels_.has_value()) pixels_ = LoadPicture(data_);
  return *pixels_;
}

}  // namespace toolkit
