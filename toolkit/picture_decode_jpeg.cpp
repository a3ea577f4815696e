// Decoding of JPEG pictures (baseline and progressive, Huffman-coded) with libjpeg-turbo,
// straight into blue-green-red rows. libjpeg reports errors by a jump: the jump lands in one
// C-style function that holds no object with a destructor, and the error becomes error 481.
#ifndef _WIN32

#include "toolkit/picture_codecs.h"
#include "toolkit/runtime_error.h"

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <new>

#include <jerror.h>
#include <jpeglib.h>

namespace toolkit::picture_codecs {
namespace {

// libjpeg's working memory (the coefficients of a progressive picture) stays within the
// range that the picture itself may take.
constexpr long decoder_memory_limit = 0x7FFFFFFFL;

struct JumpingErrorManager {
  jpeg_error_mgr manager;  // first, so libjpeg's pointer to it is a pointer to the whole
  std::jmp_buf jump;
};

[[noreturn]] void jump_out(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JumpingErrorManager*>(info->err)->jump, 1);
}

// Whether a warning means that pixel data is missing or damaged: libjpeg would go on and
// fill the gap with grey or garbage, but such a picture is invalid. The other warnings
// (stray bytes between segments, unknown JFIF revision or colour transform) leave the
// pixels whole.
bool damages_pixels(int message_code) {
  switch (message_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
      return true;
    default:
      return false;
  }
}

void on_message(j_common_ptr info, int level) {
  if (level < 0 && damages_pixels(info->err->msg_code)) jump_out(info);
}

// Collects the rows into a picture; the buffer grows with the data that really comes.
class PictureSink final : public RowSink {
 public:
  explicit PictureSink(Picture& picture) : picture_(picture) {}

  bool begin(int width, int height) noexcept override {
    picture_.width = width;
    picture_.height = height;
    // Room for the whole picture (within the size limit) up front, so rows never move.
    const std::size_t whole = static_cast<std::size_t>(width) * 3 * static_cast<std::size_t>(height);
    return grow([&] { picture_.bgr.reserve(whole); });
  }
  bool row(std::span<const std::uint8_t> bgr) noexcept override {
    return grow([&] { picture_.bgr.insert(picture_.bgr.end(), bgr.begin(), bgr.end()); });
  }

 private:
  template <class F>
  static bool grow(F&& f) noexcept {
    try {
      f();
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  Picture& picture_;
};

// The whole decode between libjpeg's calls. Every libjpeg call may jump back to the setjmp
// below; nothing in this frame needs destroying, and the frames the jump leaves are
// libjpeg's and the two callbacks above. The sink never throws.
RowsResult decode_rows(jpeg_decompress_struct& info, JumpingErrorManager& errors, const std::uint8_t* data,
                       unsigned long size, RowSink& sink) {
  if (setjmp(errors.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return RowsResult::invalid;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, size);
  jpeg_read_header(&info, TRUE);
  // Refused from the header, before libjpeg allocates anything for the picture: a size past
  // the limit, and arithmetic coding, whose data gives no sign of where it was cut short (it
  // decodes on as if zeros followed), so that damage could not be told from a picture.
  if (info.arith_code || !PictureSizeIsSupported(info.image_width, info.image_height)) {
    jpeg_destroy_decompress(&info);
    return RowsResult::invalid;
  }
  info.out_color_space = JCS_EXT_BGR;
  info.mem->max_memory_to_use = decoder_memory_limit;
  jpeg_start_decompress(&info);
  if (!sink.begin(static_cast<int>(info.output_width), static_cast<int>(info.output_height))) {
    jpeg_destroy_decompress(&info);
    return RowsResult::stopped;
  }
  const std::size_t row_size = static_cast<std::size_t>(info.output_width) * 3;
  JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                             static_cast<JDIMENSION>(row_size), 1);
  while (info.output_scanline < info.output_height) {
    jpeg_read_scanlines(&info, row, 1);
    if (!sink.row(std::span<const std::uint8_t>(row[0], row_size))) {
      jpeg_destroy_decompress(&info);
      return RowsResult::stopped;
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return RowsResult::ok;
}

}  // namespace

RowsResult decode_jpeg_rows(std::span<const std::uint8_t> data, RowSink& sink) {
  jpeg_decompress_struct info{};
  JumpingErrorManager errors{};
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = jump_out;
  errors.manager.emit_message = on_message;
  return decode_rows(info, errors, data.data(), static_cast<unsigned long>(data.size()), sink);
}

Picture decode_jpeg(std::span<const std::uint8_t> data) {
  Picture picture;
  PictureSink sink(picture);
  const RowsResult result = decode_jpeg_rows(data, sink);
  // The collecting sink stops only when memory runs out.
  if (result == RowsResult::out_of_memory || result == RowsResult::stopped) raise_error(error::out_of_memory);
  if (result != RowsResult::ok) raise_error(error::invalid_picture);
  return picture;
}

}  // namespace toolkit::picture_codecs

#endif  // _WIN32
