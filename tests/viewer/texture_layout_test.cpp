// Which bitmap headers LoadGLTextures reads pixels for: only the 24-bit layout whose rows
// the file holds; everything else gives the empty texture.
#include "viewer/texture_layout.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

BITMAPINFOHEADER Header(LONG width, LONG height, WORD bits) {
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = bits;
  return h;
}

struct LayoutCase {
  const char* name;
  BITMAPINFOHEADER header;
  std::uint64_t file_length;
  std::int32_t pixel_bytes;
};

class TextureLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(TextureLayoutTest, PixelBytes) {
  const LayoutCase& c = GetParam();
  EXPECT_EQ(texture_layout::PixelBytes(c.header, c.file_length), c.pixel_bytes) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Headers, TextureLayoutTest,
    ::testing::Values(
        LayoutCase{"panorama_2048", Header(2048, 2048, 24), 54 + 12582912ull, 12582912},
        LayoutCase{"panorama_1024", Header(1024, 1024, 24), 54 + 3145728ull, 3145728},
        LayoutCase{"longer_file", Header(4, 2, 24), 54 + 100ull, 24},
        LayoutCase{"one_byte_short", Header(2048, 2048, 24), 54 + 12582911ull, 0},
        LayoutCase{"header_only", Header(4, 2, 24), 54, 0},
        LayoutCase{"short_file", Header(4, 2, 24), 20, 0},
        LayoutCase{"empty_file_reads_zero_header", BITMAPINFOHEADER{}, 0, 0},
        LayoutCase{"bits_8", Header(4, 2, 8), 1000, 0},
        LayoutCase{"bits_32", Header(4, 2, 32), 1000, 0},
        LayoutCase{"bits_16", Header(4, 2, 16), 1000, 0},
        LayoutCase{"row_not_multiple_of_4", Header(3, 2, 24), 1000, 0},
        LayoutCase{"zero_width", Header(0, 2, 24), 1000, 0},
        LayoutCase{"negative_width", Header(-4, 2, 24), 1000, 0},
        LayoutCase{"top_down_negative_height", Header(4, -2, 24), 1000, 0},
        LayoutCase{"overflows_32_bits", Header(65536, 65536, 24), ~0ull, 0},
        LayoutCase{"just_past_int32", Header(32768, 21846, 24), ~0ull, 0},
        LayoutCase{"largest_int32_fit", Header(4, 178956970, 24), ~0ull, 2147483640}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
