// LoadPicture: chooses the decoder by the data's signature; the size limit of pictures; the
// picture a box holds, decoded on demand.
#include "toolkit/picture.h"

#include "toolkit/picture_codecs.h"
#include "toolkit/runtime_error.h"

namespace toolkit {

// The product is formed only after both sides pass the 16384 check, so it fits easily in 64 bits.
// 8192 x 4096 passes each side but fails the total (33,554,432 > 16,777,216).
bool PictureSizeIsSupported(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width <= kLargestPictureSide && height <= kLargestPictureSide &&
         width * height <= kLargestPicturePixels;
}

namespace picture_codecs {

bool looks_like_jpeg(std::span<const std::uint8_t> data) {
  return data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

bool looks_like_ico(std::span<const std::uint8_t> data) {
  return data.size() >= 4 && data[0] == 0 && data[1] == 0 && data[2] == 1 && data[3] == 0;
}

}  // namespace picture_codecs

// The decoder is picked by the leading bytes alone, JPEG first. Anything else raises error 481.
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

// Empty data gives a shared empty picture. If decoding raises, pixels_ stays unset and the next
// call tries again.
const Picture& StdPicture::Pixels() const {
  static const Picture none;
  if (data_.empty()) return none;
  if (!pixels_.has_value()) pixels_ = LoadPicture(data_);
  return *pixels_;
}

}  // namespace toolkit
