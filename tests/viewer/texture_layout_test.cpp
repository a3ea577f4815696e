// Which bitmap files LoadGLTextures reads pixels for: only exactly the layout the picture
// saving writes, whose rows the file holds and nothing after them; everything else gives the
// empty texture.
#include "viewer/texture_layout.h"

#include "toolkit/picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace {

using Change = std::function<void(toolkit::BitmapHeaders&)>;

// One header case: a picture size, an optional edit to the headers the saving writes for that
// size, how far the file's length strays from bfSize, and the byte count PixelBytes must return.
struct LayoutCase {
  const char* name;
  LONG width;
  LONG height;
  Change change;              // applied to the headers the saving writes for this size
  std::int64_t length_delta;  // the file's length against the one the headers give
  // Width times height times 3 for an accepted layout (4 x 2 gives 24, 2048 x 2048 gives
  // 12582912); 0 for any refused file, which then loads as the empty texture.
  std::int32_t pixel_bytes;
};

// No shared state: each case builds its own headers from its parameters.
class TextureLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(TextureLayoutTest, PixelBytes) {
  const LayoutCase& c = GetParam();
  toolkit::BitmapHeaders headers = toolkit::BitmapHeadersFor(c.width, c.height);
  // Calling an empty std::function throws bad_function_call, so the kept cases skip this call.
  if (c.change) c.change(headers);
  // The sum is taken signed in 64 bits before the cast, so a negative delta shortens the file
  // rather than wrapping. For example, header_only's -24 on a 4 x 2 file cuts exactly its 24 pixel
  // bytes and leaves the headers alone.
  const std::uint64_t length = static_cast<std::uint64_t>(std::int64_t{headers.file.bfSize} + c.length_delta);
  // The case name is streamed into the failure message because all the cases share this one test
  // body.
  EXPECT_EQ(texture_layout::PixelBytes(headers.file, headers.info, length), c.pixel_bytes) << c.name;
}

// An empty change, so the headers stay exactly as BitmapHeadersFor writes them.
const Change kept;

// Each test is named from its case's name field. just_past_int32 gives 32768 x 21846 x 3 =
// 2147549184, which is above 2147483647 and so past a signed 32-bit count, while overflows_32_bits
// goes past even 32 unsigned bits.
INSTANTIATE_TEST_SUITE_P(
    Headers, TextureLayoutTest,
    ::testing::Values(
        LayoutCase{"panorama_2048", 2048, 2048, kept, 0, 12582912},
        LayoutCase{"panorama_1024", 1024, 1024, kept, 0, 3145728},
        LayoutCase{"largest_picture", 4096, 4096, kept, 0, 50331648},
        LayoutCase{"small", 4, 2, kept, 0, 24},
        LayoutCase{"longer_file", 4, 2, kept, 100, 0},
        LayoutCase{"one_byte_short", 2048, 2048, kept, -1, 0},
        LayoutCase{"header_only", 4, 2, kept, -24, 0},
        LayoutCase{"short_file", 4, 2, kept, -58, 0},
        LayoutCase{"empty_file_reads_zero_header", 4, 2, [](auto& h) { h = {}; }, 0, 0},
        LayoutCase{"bits_8", 4, 2, [](auto& h) { h.info.biBitCount = 8; }, 0, 0},
        LayoutCase{"bits_32", 4, 2, [](auto& h) { h.info.biBitCount = 32; }, 0, 0},
        LayoutCase{"bits_16", 4, 2, [](auto& h) { h.info.biBitCount = 16; }, 0, 0},
        LayoutCase{"row_not_multiple_of_4", 3, 2, kept, 0, 0},
        LayoutCase{"zero_width", 0, 2, kept, 0, 0},
        LayoutCase{"negative_width", -4, 2, kept, 0, 0},
        LayoutCase{"top_down_negative_height", 4, -2, kept, 0, 0},
        LayoutCase{"overflows_32_bits", 65536, 65536, kept, 0, 0},
        LayoutCase{"just_past_int32", 32768, 21846, kept, 0, 0},
        LayoutCase{"past_the_picture_size_limit", 4, 178956970, kept, 0, 0},
        LayoutCase{"wider_than_the_limit", 16388, 4, kept, 0, 0},
        // Each field the saving writes, written otherwise.
        LayoutCase{"not_BM", 4, 2, [](auto& h) { h.file.bfType = 0x4142; }, 0, 0},
        LayoutCase{"file_size_field_wrong", 4, 2, [](auto& h) { h.file.bfSize += 4; }, -4, 0},
        LayoutCase{"reserved_1", 4, 2, [](auto& h) { h.file.bfReserved1 = 1; }, 0, 0},
        LayoutCase{"reserved_2", 4, 2, [](auto& h) { h.file.bfReserved2 = 1; }, 0, 0},
        LayoutCase{"pixels_after_a_colour_table", 4, 2, [](auto& h) { h.file.bfOffBits = 54 + 1024; }, 0, 0},
        LayoutCase{"pixels_before_the_end_of_the_headers", 4, 2, [](auto& h) { h.file.bfOffBits = 14; }, 0, 0},
        LayoutCase{"larger_info_header", 4, 2, [](auto& h) { h.info.biSize = 108; }, 0, 0},
        LayoutCase{"core_header_size", 4, 2, [](auto& h) { h.info.biSize = 12; }, 0, 0},
        LayoutCase{"two_planes", 4, 2, [](auto& h) { h.info.biPlanes = 2; }, 0, 0},
        LayoutCase{"rle8", 4, 2, [](auto& h) { h.info.biCompression = 1; }, 0, 0},
        LayoutCase{"bitfields", 4, 2, [](auto& h) { h.info.biCompression = 3; }, 0, 0},
        LayoutCase{"jpeg_data", 4, 2, [](auto& h) { h.info.biCompression = 4; }, 0, 0},
        LayoutCase{"image_size_field_wrong", 4, 2, [](auto& h) { h.info.biSizeImage = 0; }, 0, 0},
        LayoutCase{"pixels_per_metre", 4, 2, [](auto& h) { h.info.biXPelsPerMeter = 2835; }, 0, 0},
        LayoutCase{"colours_used", 4, 2, [](auto& h) { h.info.biClrUsed = 256; }, 0, 0},
        LayoutCase{"colours_important", 4, 2, [](auto& h) { h.info.biClrImportant = 1; }, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
