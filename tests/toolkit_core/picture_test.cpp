// Pictures: the bitmap file's layout, read back by ImageMagick for odd widths; JPEG
// (baseline, progressive, grey) and ICO decoding; damaged and hostile data give error 481.
#include "toolkit/picture.h"
#include "toolkit/runtime_error.h"

#include "test_drive.h"
#include "tests/support/runtime_error_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using toolkit::Picture;
using test_support::error_number_of;

// Blue depends on x, green on y and red on both, so a swapped row, a swapped column or a swapped
// channel changes the bytes. Values wrap in the byte: for example, x = 7 gives 281, stored as 25.
// Pixel (2, 1) is 81, 52, 24.
Picture pattern_picture(int width, int height) {
  Picture picture{width, height, {}, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      picture.bgr.push_back(static_cast<std::uint8_t>(x * 40 + 1));
      picture.bgr.push_back(static_cast<std::uint8_t>(y * 50 + 2));
      picture.bgr.push_back(static_cast<std::uint8_t>((x + y) * 7 + 3));
    }
  }
  return picture;
}

std::uint32_t u32_at(const Bytes& b, std::size_t at) {
  // The bytes are little-endian. The top byte is cast to unsigned before the shift by 24, so a
  // byte of 0x80 or more cannot overflow a signed int.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t u16_at(const Bytes& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); }

Bytes read_host_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The bitmap file SavePicture writes for the picture, read from the test's drive C.
Bytes saved_file(const Picture& picture) {
  // Every call writes the same name, replacing the previous save.
  toolkit::SavePicture(picture, "C:\\saved.bmp");
  return read_host_file(toolkit_test::drive_c() / "saved.bmp");
}

TEST(BitmapFile, HasTheFixedHeadersAndPaddedBottomUpRows) {
  // 5 pixels x 3 = 15 bytes, rounded up to a multiple of 4, give 16; with three rows the file is
  // 54 + 48 = 102 bytes.
  const Picture picture = pattern_picture(5, 3);  // rows of 15 bytes, padded to 16
  const Bytes file = saved_file(picture);
  ASSERT_EQ(file.size(), 54u + 16u * 3u);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  // The offsets follow the bitmap layout. At 2 is the file size, at 6 the reserved bytes, at 10
  // the pixel offset and at 14 the info header size. Width and height are at 18 and 22, and a
  // positive height means bottom-up rows. Planes are at 26, bits at 28 and compression at 30. At
  // 34 is the image size, 16 x 3 including padding, and the colour counts are at 46 and 50.
  EXPECT_EQ(u32_at(file, 2), file.size());
  EXPECT_EQ(u32_at(file, 6), 0u);
  EXPECT_EQ(u32_at(file, 10), 54u);
  EXPECT_EQ(u32_at(file, 14), 40u);
  EXPECT_EQ(u32_at(file, 18), 5u);
  EXPECT_EQ(u32_at(file, 22), 3u);
  EXPECT_EQ(u16_at(file, 26), 1u);
  EXPECT_EQ(u16_at(file, 28), 24u);
  EXPECT_EQ(u32_at(file, 30), 0u);
  EXPECT_EQ(u32_at(file, 34), 48u);
  EXPECT_EQ(u32_at(file, 46), 0u);
  EXPECT_EQ(u32_at(file, 50), 0u);
  // Stored row 0 is the picture's last row, hence 2 - stored; byte 15 of each stored row is its
  // one padding byte.
  for (int stored = 0; stored < 3; ++stored) {
    const std::size_t row = 54 + static_cast<std::size_t>(stored) * 16;
    const std::size_t source = static_cast<std::size_t>(2 - stored) * 15;
    EXPECT_TRUE(std::equal(picture.bgr.begin() + static_cast<std::ptrdiff_t>(source),
                           picture.bgr.begin() + static_cast<std::ptrdiff_t>(source + 15),
                           file.begin() + static_cast<std::ptrdiff_t>(row)))
        << "stored row " << stored;
    EXPECT_EQ(file[row + 15], 0) << "padding of stored row " << stored;
  }
}

// Refused before the file is made: nothing is left on the drive.
TEST(BitmapFile, EmptyInconsistentOrOversizedPicturesAreRefused) {
  // A 2 x 2 picture needs 12 bytes but is given 5. 16385 is one past the width limit, and 4097 x
  // 4096 is 4096 pixels past 4096 x 4096. Each must raise 5.
  const std::pair<const char*, Picture> cases[] = {
      {"empty", Picture{}},
      {"pixels that do not fill it", Picture{2, 2, Bytes(5), {}}},
      {"wider than the limit", Picture{16385, 1, Bytes(16385 * 3), {}}},
      {"more pixels than the limit", Picture{4097, 4096, Bytes(std::size_t{4097} * 4096 * 3), {}}},
  };
  for (const auto& [what, refused] : cases) {
    const Picture& picture = refused;  // a lambda may not capture a structured binding (C++20)
    EXPECT_EQ(error_number_of([&] { toolkit::SavePicture(picture, "C:\\refused.bmp"); }), 5) << what;
    EXPECT_FALSE(fs::exists(toolkit_test::drive_c() / "refused.bmp")) << what;
  }
}

// The headers are the records Windows declares, read back from the saved file.
TEST(BitmapFile, HeadersAreTheWindowsRecords) {
  // A width of 2048 gives rows of 6144 bytes, which need no padding, so biSizeImage is 2048 x 3 x
  // 3.
  const Bytes file = saved_file(pattern_picture(2048, 3));
  BITMAPFILEHEADER file_header{};
  BITMAPINFOHEADER info_header{};
  ASSERT_GE(file.size(), sizeof file_header + sizeof info_header);
  std::memcpy(&file_header, file.data(), sizeof file_header);
  std::memcpy(&info_header, file.data() + sizeof file_header, sizeof info_header);
  // The file header is packed: its fields are copied out before they are compared.
  EXPECT_EQ(WORD{file_header.bfType}, 0x4D42);
  EXPECT_EQ(DWORD{file_header.bfSize}, file.size());
  // The pixel offset constant is the 54 checked byte by byte in the layout test.
  EXPECT_EQ(DWORD{file_header.bfOffBits}, toolkit::kBitmapPixelOffset);
  EXPECT_EQ(info_header.biSize, 40u);
  EXPECT_EQ(info_header.biWidth, 2048);
  EXPECT_EQ(info_header.biHeight, 3);
  EXPECT_EQ(info_header.biBitCount, 24);
  EXPECT_EQ(info_header.biSizeImage, 2048u * 3 * 3);
  // Rows are padded to whole 32-bit words. By default a pixel is 24 bits; with 1 bit per pixel, 33
  // pixels take 33 bits, rounded up to 64 bits = 8 bytes.
  EXPECT_EQ(toolkit::BitmapRowBytes(5), 16u);
  EXPECT_EQ(toolkit::BitmapRowBytes(2048), 6144u);
  EXPECT_EQ(toolkit::BitmapRowBytes(33, 1), 8u);  // a mask row of 33 pixels
}

// ImageMagick reads what SavePicture wrote to the same pixels, padding and all.
TEST(BitmapFile, ImageMagickReadsTheSavedPixels) {
  const struct {
    int width, height;
  } sizes[] = {{1, 1}, {2, 3}, {3, 2}, {5, 7}, {4, 4}, {7, 1}, {6, 5}};
  for (const auto size : sizes) {
    const Picture picture = pattern_picture(size.width, size.height);
    const std::string name = "saved_" + std::to_string(size.width) + "x" + std::to_string(size.height);
    toolkit::SavePicture(picture, "C:\\" + name + ".bmp");
    const fs::path saved = toolkit_test::drive_c() / (name + ".bmp");
    const fs::path raw = toolkit_test::scratch_folder() / (name + ".bgr");
    // convert must be on the PATH. It writes raw 8-bit BGR rows top-down, which is the same order
    // as picture.bgr, so the two are compared directly.
    const std::string command = "convert '" + saved.string() + "' -depth 8 'bgr:" + raw.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(read_host_file(raw), picture.bgr) << name;
  }
}

TEST(BitmapFile, SavingReplacesAnEarlierFile) {
  toolkit::SavePicture(pattern_picture(9, 9), "C:\\replaced.bmp");
  toolkit::SavePicture(pattern_picture(1, 1), "C:\\replaced.bmp");
  // The 1 x 1 picture takes 54 + 4 bytes (3 pixel bytes padded to 4). The smaller size shows that
  // the earlier 9 x 9 file was replaced rather than written over in place.
  EXPECT_EQ(fs::file_size(toolkit_test::drive_c() / "replaced.bmp"), 58u);
}

// --- JPEG ---

struct JpegOptions {
  bool progressive = false;
  bool grey = false;
  bool arithmetic = false;
};

// Encodes at quality 100 without chroma subsampling, so that decoding comes close to the source.
Bytes encode_jpeg(const Picture& picture, JpegOptions options) {
  // libjpeg writes into a buffer that jpeg_mem_dest allocates with malloc; it is copied into the
  // result and freed with std::free.
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
  jpeg_mem_dest(&info, &out, &out_size);
  info.image_width = static_cast<JDIMENSION>(picture.width);
  info.image_height = static_cast<JDIMENSION>(picture.height);
  info.input_components = options.grey ? 1 : 3;
  // JCS_EXT_BGR takes the picture's bytes in their stored order. A grey picture is encoded from
  // the blue byte of each pixel only.
  info.in_color_space = options.grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
  // jpeg_set_defaults chooses its settings from the colour space, so the colour space is set
  // before it. The sampling factors are set after it to override its defaults; a factor of 1 on
  // every component means no chroma subsampling.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  for (int c = 0; c < info.num_components; ++c) {
    info.comp_info[c].h_samp_factor = 1;
    info.comp_info[c].v_samp_factor = 1;
  }
  if (options.progressive) jpeg_simple_progression(&info);
  info.arith_code = options.arithmetic ? TRUE : FALSE;
  jpeg_start_compress(&info, TRUE);
  Bytes row;
  // next_scanline advances by one with each jpeg_write_scanlines call, so the loop passes one row
  // at a time.
  while (info.next_scanline < info.image_height) {
    const std::size_t y = info.next_scanline;
    if (options.grey) {
      row.assign(static_cast<std::size_t>(picture.width), 0);
      for (std::size_t x = 0; x < row.size(); ++x) row[x] = picture.bgr[(y * row.size() + x) * 3];
    } else {
      const auto begin = picture.bgr.begin() + static_cast<std::ptrdiff_t>(y * static_cast<std::size_t>(picture.width) * 3);
      row.assign(begin, begin + picture.width * 3);
    }
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes result(out, out + out_size);
  std::free(out);
  return result;
}

// Blue runs from 0 to 255 across the picture, green from 0 to 255 down it, and red stays 128. The
// divisions by width - 1 and height - 1 require both sides to be at least 2.
Picture smooth_picture(int width, int height) {
  Picture picture{width, height, {}, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      picture.bgr.push_back(static_cast<std::uint8_t>(x * 255 / (width - 1)));
      picture.bgr.push_back(static_cast<std::uint8_t>(y * 255 / (height - 1)));
      picture.bgr.push_back(static_cast<std::uint8_t>(128));
    }
  }
  return picture;
}

int largest_difference(const Bytes& a, const Bytes& b) {
  // Lengths that differ give 256, more than any byte difference, so they fail every tolerance used
  // here.
  int largest = a.size() == b.size() ? 0 : 256;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) largest = std::max(largest, std::abs(a[i] - b[i]));
  return largest;
}

TEST(JpegPicture, BaselineAndProgressiveDecodeToTheSamePixelsCloseToTheSource) {
  // Besides being close to the source, the progressive decode must equal the baseline decode byte
  // for byte.
  const Picture source = smooth_picture(37, 21);  // sizes that are no multiple of the 8x8 blocks
  const Picture baseline = toolkit::LoadPicture(encode_jpeg(source, {}));
  const Picture progressive = toolkit::LoadPicture(encode_jpeg(source, {.progressive = true}));
  EXPECT_EQ(baseline.width, 37);
  EXPECT_EQ(baseline.height, 21);
  EXPECT_TRUE(baseline.mask.empty());
  EXPECT_LE(largest_difference(baseline.bgr, source.bgr), 3);
  EXPECT_EQ(progressive.width, 37);
  EXPECT_EQ(progressive.height, 21);
  EXPECT_EQ(progressive.bgr, baseline.bgr);
}

TEST(JpegPicture, KeepsBlueGreenRedOrderAndTopDownRows) {
  Picture source{16, 16, {}, {}};
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool top = y < 8;  // top half pure blue, bottom half pure red
      source.bgr.insert(source.bgr.end(), {static_cast<std::uint8_t>(top ? 255 : 0), 0,
                                           static_cast<std::uint8_t>(top ? 0 : 255)});
    }
  }
  const Picture decoded = toolkit::LoadPicture(encode_jpeg(source, {.progressive = true}));
  ASSERT_EQ(decoded.bgr.size(), source.bgr.size());
  const std::size_t top_left = 0;
  // The first pixel of row 15 is at 15 x 16 x 3 = 720. A decoder that gave RGB order or bottom-up
  // rows would fail these checks.
  const std::size_t bottom_left = 15 * 16 * 3;
  EXPECT_GT(decoded.bgr[top_left + 0], 240);
  EXPECT_LT(decoded.bgr[top_left + 2], 15);
  EXPECT_LT(decoded.bgr[bottom_left + 0], 15);
  EXPECT_GT(decoded.bgr[bottom_left + 2], 240);
}

TEST(JpegPicture, GreyPicturesComeOutWithThreeEqualChannels) {
  const Picture source = smooth_picture(10, 10);
  const Picture decoded = toolkit::LoadPicture(encode_jpeg(source, {.grey = true}));
  ASSERT_EQ(decoded.bgr.size(), 300u);
  for (std::size_t i = 0; i < 100; ++i) {
    EXPECT_EQ(decoded.bgr[i * 3], decoded.bgr[i * 3 + 1]);
    EXPECT_EQ(decoded.bgr[i * 3], decoded.bgr[i * 3 + 2]);
    // The source's blue channel is the one encode_jpeg used for a grey picture.
    EXPECT_NEAR(decoded.bgr[i * 3], source.bgr[i * 3], 3);
  }
}

// The size limit, on pictures that really have the size: a side of 16384 pixels and 4096 x
// 4096 pixels in all decode, one pixel more is refused.
TEST(JpegPicture, SizeLimitHoldsAtItsEdges) {
  const auto flat = [](int width, int height) {
    return Picture{width, height, Bytes(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 90), {}};
  };
  const struct {
    int width, height;
    bool decodes;
  } cases[] = {{16384, 1, true}, {16385, 1, false}, {1, 16385, false}, {4096, 4096, true}, {4097, 4096, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const Bytes jpeg = encode_jpeg(flat(c.width, c.height), {.grey = true});
    if (c.decodes) {
      const Picture decoded = toolkit::LoadPicture(jpeg);
      EXPECT_EQ(decoded.width, c.width);
      EXPECT_EQ(decoded.height, c.height);
    } else {
      EXPECT_EQ(error_number_of([&] { toolkit::LoadPicture(jpeg); }), 481);
    }
  }
}

// A progressive JPEG of another encoder decodes to the pixels ImageMagick reads from it.
TEST(JpegPicture, ReadsImageMagicksProgressiveJpegAsImageMagickDoes) {
  const fs::path jpeg = toolkit_test::scratch_folder() / "magick_progressive.jpg";
  const fs::path raw = toolkit_test::scratch_folder() / "magick_progressive.bgr";
  // -interlace Plane makes the file progressive, and -sampling-factor 2x2 subsamples the colour,
  // unlike encode_jpeg. ImageMagick's own decode of the file is the reference, within 2.
  const std::string make = "convert -size 45x31 gradient:red-blue -sampling-factor 2x2 -quality 90 -interlace Plane '" +
                           jpeg.string() + "'";
  ASSERT_EQ(std::system(make.c_str()), 0) << make;
  const std::string read = "convert '" + jpeg.string() + "' -depth 8 'bgr:" + raw.string() + "'";
  ASSERT_EQ(std::system(read.c_str()), 0) << read;
  const Bytes data = read_host_file(jpeg);
  ASSERT_GT(data.size(), 2u);
  const Picture decoded = toolkit::LoadPicture(data);
  EXPECT_EQ(decoded.width, 45);
  EXPECT_EQ(decoded.height, 31);
  EXPECT_LE(largest_difference(decoded.bgr, read_host_file(raw)), 2);
}

// --- ICO ---

class IconFile {
 public:
  // One directory entry per image added; offsets are filled in by bytes().
  void add(Bytes image, std::uint8_t width, std::uint8_t height, std::uint16_t bit_count) {
    // Images go into the file in the order they are added.
    images_.push_back({std::move(image), width, height, bit_count});
  }
  Bytes bytes() const {
    // The header is two reserved bytes, type 1 and a count; only the count's low byte is written.
    Bytes file{0, 0, 1, 0, static_cast<std::uint8_t>(images_.size()), 0};
    // Image data starts after the header and every entry: with one image, 6 + 16 = 22.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images_.size());
    for (const auto& image : images_) {
      // Width, height, colour count 0, reserved 0, planes 1; then the bit count, the data size and
      // the offset.
      file.insert(file.end(), {image.width, image.height, 0, 0, 1, 0});
      put16(file, image.bit_count);
      put32(file, static_cast<std::uint32_t>(image.data.size()));
      put32(file, offset);
      offset += static_cast<std::uint32_t>(image.data.size());
    }
    for (const auto& image : images_) file.insert(file.end(), image.data.begin(), image.data.end());
    return file;
  }

  // Both helpers append little-endian.
  static void put16(Bytes& b, std::uint16_t v) { b.insert(b.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)}); }
  static void put32(Bytes& b, std::uint32_t v) {
    for (int s = 0; s < 32; s += 8) b.push_back(static_cast<std::uint8_t>(v >> s));
  }

  // BITMAPINFOHEADER, colour rows (bottom-up, given top-down here), AND mask rows.
  static Bytes image(int width, int height, int bit_count, const Bytes& top_down_pixels,
                     const std::vector<std::vector<int>>& transparent_top_down) {
    Bytes b;
    put32(b, 40);
    put32(b, static_cast<std::uint32_t>(width));
    // The header's height counts the colour rows and the mask rows, hence twice the height.
    put32(b, static_cast<std::uint32_t>(height * 2));
    put16(b, 1);
    put16(b, static_cast<std::uint16_t>(bit_count));
    // Six zero dwords, from compression to the colour counts, complete the 40-byte header.
    for (int i = 0; i < 6; ++i) put32(b, 0);
    const int bytes_per_pixel = bit_count / 8;
    // Rows are padded to whole 32-bit words. For example, 3 pixels of 24 bits take (72 + 31) / 32
    // x 4 = 12 bytes: 9 of pixels and 3 of padding.
    const int stride = (width * bit_count + 31) / 32 * 4;
    for (int y = height - 1; y >= 0; --y) {
      const auto begin = top_down_pixels.begin() + y * width * bytes_per_pixel;
      b.insert(b.end(), begin, begin + width * bytes_per_pixel);
      b.resize(b.size() + static_cast<std::size_t>(stride - width * bytes_per_pixel), 0);
    }
    // The mask has 1 bit per pixel, padded the same way: 48 pixels take 8 bytes, of which 6 hold
    // bits and 2 are padding. transparent_top_down needs one list for each row.
    const int mask_stride = (width + 31) / 32 * 4;
    for (int y = height - 1; y >= 0; --y) {
      Bytes row(static_cast<std::size_t>(mask_stride), 0);
      for (const int x : transparent_top_down[static_cast<std::size_t>(y)]) {
        // The most significant bit comes first: x = 33 sets byte 4 with 0x80 >> 1 = 0x40.
        row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      }
      b.insert(b.end(), row.begin(), row.end());
    }
    return b;
  }

 private:
  struct Image {
    Bytes data;
    std::uint8_t width, height;
    std::uint16_t bit_count;
  };
  std::vector<Image> images_;
};

TEST(IconPicture, DecodesTwentyFourBitColoursAndTheMask) {
  // 3 x 2, top row: red, green, blue; bottom row: white, black (transparent), grey.
  const Bytes pixels{0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 0, 0, 0, 128, 128, 128};
  IconFile icon;
  // The mask lists are given top-down, so the bottom row's pixel 1, the black one, is transparent,
  // giving mask index 3 + 1 = 4.
  icon.add(IconFile::image(3, 2, 24, pixels, {{}, {1}}), 3, 2, 24);
  const Picture picture = toolkit::LoadPicture(icon.bytes());
  EXPECT_EQ(picture.width, 3);
  EXPECT_EQ(picture.height, 2);
  EXPECT_EQ(picture.bgr, pixels);
  EXPECT_EQ(picture.mask, (Bytes{0, 0, 0, 0, 1, 0}));
}

TEST(IconPicture, ThirtyTwoBitAlphaMakesTheMask) {
  const Bytes pixels{1, 2, 3, 255, 4, 5, 6, 0};  // 2 x 1: opaque, transparent
  IconFile icon;
  // The AND mask is empty here, so the mask shown comes from alpha alone: 255 gives 0 and 0 gives
  // 1. The alpha bytes are dropped from bgr.
  icon.add(IconFile::image(2, 1, 32, pixels, {{}}), 2, 1, 32);
  const Picture picture = toolkit::LoadPicture(icon.bytes());
  EXPECT_EQ(picture.bgr, (Bytes{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(picture.mask, (Bytes{0, 1}));
}

TEST(IconPicture, TakesTheLargestImage) {
  IconFile icon;
  icon.add(IconFile::image(1, 1, 24, {9, 9, 9}, {{}}), 1, 1, 24);
  // The 2 x 2 image is taken even though it was added after the 1 x 1 one.
  icon.add(IconFile::image(2, 2, 24, Bytes(12, 7), {{}, {}}), 2, 2, 24);
  const Picture picture = toolkit::LoadPicture(icon.bytes());
  EXPECT_EQ(picture.width, 2);
  EXPECT_EQ(picture.bgr, Bytes(12, 7));
}

TEST(IconPicture, FortyEightPixelIconWithPaddedMaskRows) {
  Bytes pixels;
  // Blue is i cut to a byte and green is the row, so every byte shows its position.
  for (int i = 0; i < 48 * 48; ++i) pixels.insert(pixels.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i / 48), 77});
  std::vector<std::vector<int>> transparent(48);
  transparent[0] = {0, 47};
  transparent[47] = {33};
  IconFile icon;
  icon.add(IconFile::image(48, 48, 24, pixels, transparent), 48, 48, 24);
  const Picture picture = toolkit::LoadPicture(icon.bytes());
  EXPECT_EQ(picture.bgr, pixels);
  ASSERT_EQ(picture.mask.size(), 48u * 48u);
  int transparent_count = 0;
  for (const auto m : picture.mask) transparent_count += m;
  EXPECT_EQ(transparent_count, 3);
  EXPECT_EQ(picture.mask[0], 1);
  EXPECT_EQ(picture.mask[47], 1);
  // The three transparent pixels, (0, 0), (47, 0) and (33, 47), land at mask indexes 0, 47 and 47
  // x 48 + 33 = 2289.
  EXPECT_EQ(picture.mask[47 * 48 + 33], 1);
}

// --- damaged and hostile data ---

Bytes with_u32(Bytes b, std::size_t at, std::uint32_t v) {
  // b is taken by value, so the caller's bytes stay unchanged; the four bytes at `at` are
  // overwritten little-endian.
  for (int s = 0; s < 32; s += 8) b[at++] = static_cast<std::uint8_t>(v >> s);
  return b;
}

// The offset of a JPEG's start-of-frame marker (FFC0 baseline, FFC2 progressive, FFC9 and
// FFCA their arithmetic-coded kinds).
std::size_t start_of_frame(const Bytes& jpeg) {
  // The search starts after the two-byte start-of-image marker, so a result of 0 can only mean
  // that no marker was found.
  for (std::size_t i = 2; i + 1 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2 || jpeg[i + 1] == 0xC9 || jpeg[i + 1] == 0xCA)) {
      return i;
    }
  }
  return 0;
}

// The frame's size written into a JPEG's start-of-frame header.
Bytes with_frame_size(Bytes jpeg, std::uint16_t width, std::uint16_t height) {
  const std::size_t sof = start_of_frame(jpeg);
  // After the marker come a 2-byte length and a 1-byte precision, so the height is at sof + 5 and
  // the width at sof + 7. at() throws if the marker is too near the end.
  jpeg.at(sof + 5) = static_cast<std::uint8_t>(height >> 8);  // big-endian
  jpeg.at(sof + 6) = static_cast<std::uint8_t>(height);
  jpeg.at(sof + 7) = static_cast<std::uint8_t>(width >> 8);
  jpeg.at(sof + 8) = static_cast<std::uint8_t>(width);
  return jpeg;
}

// The first `count` bytes of a JPEG, closed with an end-of-image marker.
Bytes cut_and_closed(const Bytes& jpeg, std::size_t count) {
  Bytes cut(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(count));
  // With the end-of-image marker in place, the damage lies only in the data before it.
  cut.insert(cut.end(), {0xFF, 0xD9});
  return cut;
}

TEST(HostilePicture, DamagedDataIsAnInvalidPictureNotACrash) {
  const Bytes baseline = encode_jpeg(smooth_picture(64, 48), {});
  const Bytes progressive = encode_jpeg(smooth_picture(64, 48), {.progressive = true});
  IconFile good_icon;
  good_icon.add(IconFile::image(4, 4, 24, Bytes(48, 1), {{}, {}, {}, {}}), 4, 4, 24);
  // In the directory entry, the size is at 14 and the offset at 18. In the image, the width is at
  // image_at + 4, the height at + 8, the bit count at + 14, the compression at + 16 and the colour
  // count at + 32.
  const Bytes icon = good_icon.bytes();  // directory 6 + 16, image at 22
  constexpr std::size_t image_at = 22;

  std::vector<std::pair<std::string, Bytes>> cases = {
      {"no data", {}},
      {"garbage", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'}},
      {"a bitmap file", saved_file(pattern_picture(2, 2))},
      {"JPEG signature only", {0xFF, 0xD8, 0xFF}},
      {"icon directory only", {0, 0, 1, 0}},
      {"icon with no images", {0, 0, 1, 0, 0, 0}},
      {"icon entries beyond the data", {0, 0, 1, 0, 5, 0, 16, 16}},
      {"icon image offset beyond the data", with_u32(icon, 18, 100000)},
      {"icon image size beyond the data", with_u32(icon, 14, 100000)},
      {"icon image offset near 4 GiB", with_u32(icon, 18, 0xFFFFFFF0)},
      {"icon image wider than its data", with_u32(icon, image_at + 4, 4000)},
      {"icon image of negative width", with_u32(icon, image_at + 4, 0x80000000)},
      {"icon image of odd stacked height", with_u32(icon, image_at + 8, 7)},
      {"icon image of 8 bits", with_u32(icon, image_at + 14, 8)},
      {"icon image compressed", with_u32(icon, image_at + 16, 3)},
      {"icon colour table beyond the data", with_u32(icon, image_at + 32, 0x40000000)},
      {"icon header size beyond the data", with_u32(icon, image_at, 0xFFFFFFFF)},
  };
  // Cuts run from inside the headers to just short of the end.
  for (std::size_t cut : {std::size_t{5}, baseline.size() / 4, baseline.size() / 2, baseline.size() - 3}) {
    cases.emplace_back("baseline JPEG cut at " + std::to_string(cut), Bytes(baseline.begin(), baseline.begin() + static_cast<std::ptrdiff_t>(cut)));
  }
  for (std::size_t cut : {progressive.size() / 3, progressive.size() * 2 / 3, progressive.size() - 3}) {
    cases.emplace_back("progressive JPEG cut at " + std::to_string(cut), Bytes(progressive.begin(), progressive.begin() + static_cast<std::ptrdiff_t>(cut)));
  }
  for (std::size_t cut : {std::size_t{10}, icon.size() - 1}) {
    cases.emplace_back("icon cut at " + std::to_string(cut), Bytes(icon.begin(), icon.begin() + static_cast<std::ptrdiff_t>(cut)));
  }
  {
    // A frame that claims 65000 x 65000 pixels, far more than the data holds.
    Bytes huge = baseline;
    const std::size_t sof = start_of_frame(huge);
    ASSERT_NE(sof, 0u);
    huge[sof + 5] = 0xFD;  // height, big-endian
    huge[sof + 6] = 0xE8;
    huge[sof + 7] = 0xFD;  // width
    huge[sof + 8] = 0xE8;
    cases.emplace_back("JPEG frame of 65000 x 65000", huge);
    Bytes wide = progressive;
    const std::size_t psof = start_of_frame(wide);
    wide[psof + 7] = 0x7F;  // 32767 wide, 48 high: within range, but the data is too short
    wide[psof + 8] = 0xFF;
    cases.emplace_back("progressive JPEG frame wider than its data", wide);
  }
  {
    // Arithmetic coding gives no sign where its data was cut short; it is refused whole.
    const Bytes arithmetic = encode_jpeg(smooth_picture(64, 48), {.arithmetic = true});
    const Bytes arithmetic_progressive = encode_jpeg(smooth_picture(64, 48), {.progressive = true, .arithmetic = true});
    ASSERT_NE(start_of_frame(arithmetic), 0u);
    cases.emplace_back("arithmetic-coded JPEG", arithmetic);
    cases.emplace_back("arithmetic-coded progressive JPEG", arithmetic_progressive);
    cases.emplace_back("arithmetic-coded JPEG cut short and closed", cut_and_closed(arithmetic, arithmetic.size() / 2));
    // The headers claim a size the 64 x 48 data cannot fill.
    cases.emplace_back("arithmetic-coded JPEG of 8464 x 43002", with_frame_size(arithmetic, 8464, 43002));
    cases.emplace_back("baseline JPEG cut short and closed", cut_and_closed(baseline, baseline.size() / 2));
    cases.emplace_back("progressive JPEG cut short and closed", cut_and_closed(progressive, progressive.size() / 2));
    // Both sizes are just past the limits checked above, but only in the header.
    cases.emplace_back("JPEG frame of 16385 x 48", with_frame_size(baseline, 16385, 48));
    cases.emplace_back("JPEG frame of 4097 x 4096", with_frame_size(baseline, 4097, 4096));
  }
  {
    Bytes scrambled = baseline;
    // Every seventh byte from the middle to just before the last two is set to 0xFF. This scatters
    // marker starts through the coded data but keeps the end-of-image marker.
    for (std::size_t i = scrambled.size() / 2; i < scrambled.size() - 2; i += 7) scrambled[i] = 0xFF;
    cases.emplace_back("JPEG with markers scattered through its data", scrambled);
  }

  for (const auto& [what, data] : cases) {
    // The init-capture binds data by reference under a name a lambda may use, since the structured
    // binding itself cannot be captured.
    EXPECT_EQ(error_number_of([&bytes = data] { toolkit::LoadPicture(bytes); }), 481) << what;
  }
}

// --- the picture of a picture box ---

// A JPEG saved before anything decoded it goes into the file row by row: the same bytes as
// the save of its decoded pixels, for sizes around the quarter-megabyte write bands (rows of
// 6144 bytes make bands of 42 rows), baseline, progressive and grey.
TEST(BoxPicture, SavingBeforeDecodingWritesTheSameFile) {
  const struct {
    const char* name;
    int width, height;
    JpegOptions options;
  } cases[] = {
      {"one pixel", 1, 1, {}},
      {"odd width", 37, 21, {}},
      {"one band exactly", 2048, 42, {}},
      {"two bands and part of a third", 2048, 100, {}},
      {"progressive", 2048, 100, {.progressive = true}},
      {"grey", 33, 70, {.grey = true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes jpeg = encode_jpeg(pattern_picture(c.width, c.height), c.options);
    // The picture holds the JPEG undecoded. decoded() staying false after the save shows that the
    // save did not keep the pixels. For 2048 x 100, the bands are 42 + 42 + 16 rows.
    const toolkit::StdPicture picture(jpeg);
    toolkit::SavePicture(picture, "C:\\streamed.bmp");
    EXPECT_FALSE(picture.decoded());
    // saved_file writes saved.bmp, a different name, so the reference save does not replace
    // streamed.bmp.
    EXPECT_EQ(read_host_file(toolkit_test::drive_c() / "streamed.bmp"), saved_file(toolkit::LoadPicture(jpeg)));
    // Once decoded, the save writes the pixels it holds: the same file again.
    EXPECT_EQ(picture.Pixels().width, c.width);
    toolkit::SavePicture(picture, "C:\\decoded.bmp");
    EXPECT_EQ(read_host_file(toolkit_test::drive_c() / "decoded.bmp"),
              read_host_file(toolkit_test::drive_c() / "streamed.bmp"));
  }
}

// Damage found only while the rows are decoded (or before) is error 481, and the save leaves
// no file behind; the pixels of such a picture raise 481 when asked for.
TEST(BoxPicture, DamageFoundWhileSavingLeavesNoFile) {
  const Bytes jpeg = encode_jpeg(pattern_picture(2048, 100), {});
  const Bytes progressive = encode_jpeg(pattern_picture(2048, 100), {.progressive = true});
  const Bytes arithmetic = encode_jpeg(pattern_picture(2048, 100), {.arithmetic = true});
  const auto first = [](const Bytes& data, std::size_t count) {
    return Bytes(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(count));
  };
  const std::pair<const char*, Bytes> cases[] = {
      {"cut in the frame header", first(jpeg, start_of_frame(jpeg) + 4)},
      {"cut after the first bands", first(jpeg, jpeg.size() * 2 / 3)},
      {"cut before the end", first(jpeg, jpeg.size() - 3)},
      {"progressive cut", first(progressive, progressive.size() / 2)},
      {"arithmetic-coded, cut and closed", cut_and_closed(arithmetic, arithmetic.size() / 3)},
  };
  for (const auto& [what, data] : cases) {
    SCOPED_TRACE(what);
    const toolkit::StdPicture picture(data);
    EXPECT_EQ(error_number_of([&] { toolkit::SavePicture(picture, "C:\\damaged.bmp"); }), 481);
    EXPECT_FALSE(fs::exists(toolkit_test::drive_c() / "damaged.bmp"));
    // A failed decode leaves the picture undecoded and gives 481 again when the pixels are asked
    // for.
    EXPECT_EQ(error_number_of([&] { picture.Pixels(); }), 481);
    EXPECT_FALSE(picture.decoded());
  }
}

TEST(BoxPicture, WhatIsNoPictureOrNoFileIsRefused) {
  const Bytes garbage{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'};
  // The garbage is refused when the picture is constructed, before any save.
  EXPECT_EQ(error_number_of([&] { toolkit::StdPicture{garbage}; }), 481);
  // No picture at all: nothing to save (error 5), no pixels, no file.
  const toolkit::StdPicture none;
  EXPECT_EQ(none.Pixels().width, 0);
  // An empty box picture gives the same 5 as an empty Picture in the bitmap tests.
  EXPECT_EQ(error_number_of([&] { toolkit::SavePicture(none, "C:\\none.bmp"); }), 5);
  EXPECT_FALSE(fs::exists(toolkit_test::drive_c() / "none.bmp"));
  // A folder that is not there: the file system's error, as for any save.
  const Bytes jpeg = encode_jpeg(pattern_picture(8, 8), {});
  // The save of a valid picture into a missing folder raises 76, like the file statements.
  EXPECT_EQ(error_number_of([&] { toolkit::SavePicture(toolkit::StdPicture(jpeg), "C:\\missing\\x.bmp"); }), 76);
}

}  // namespace
