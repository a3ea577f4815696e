// LoadGLTextures: the panorama and banner chosen by the maximum texture size, the texture
// read back from OpenGL against the picture (bottom row first, blue-green-red), the
// temporary file and folder on drive C:, and bitmaps that are not the 24-bit layout.
#include "toolkit/picture.h"
#include "viewer_fixture.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;
using viewer_test::DriveC;
using viewer_test::ViewerTest;

struct TextureImage {
  GLint width = -1;
  GLint height = -1;
  std::vector<std::uint8_t> bgr;
};

// The texture bound to GL_TEXTURE_2D, read back as tightly packed BGR rows from row 0.
TextureImage BoundTexture() {
  TextureImage image;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &image.width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &image.height);
  image.bgr.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  if (!image.bgr.empty()) {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGR_EXT, GL_UNSIGNED_BYTE, image.bgr.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
  }
  return image;
}

// The picture's rows turned bottom row first: what texture row 0 onwards must hold.
std::vector<std::uint8_t> BottomUp(const toolkit::Picture& picture) {
  const std::size_t row = static_cast<std::size_t>(picture.width) * 3;
  std::vector<std::uint8_t> rows(picture.bgr.size());
  for (int y = 0; y < picture.height; ++y) {
    std::memcpy(&rows[static_cast<std::size_t>(y) * row],
                &picture.bgr[static_cast<std::size_t>(picture.height - 1 - y) * row], row);
  }
  return rows;
}

class TextureTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    form->Foto_Orta_Mesaj.Visible(false);
    form->Foto_Dusuk_Mesaj.Visible(false);
  }
  void TearDown() override {
    wrapped::reset();
    form->LoadGLTextures();  // the real panorama again for the tests that follow
  }
  static fs::path Folder() { return DriveC() / "morvisk"; }
  static fs::path File() { return Folder() / "vestrano.com"; }
};

TEST_F(TextureTest, LoadedPanoramaIsTheLargePictureBottomRowFirst) {
  wrapped::calls().max_texture_size = 16384;
  EXPECT_TRUE(form->LoadGLTextures());
  // The tests that replace the saved file stand on this wrap.
  EXPECT_EQ(wrapped::calls().save_picture_calls, 1) << "the SavePicture wrap did not catch the save";

  ASSERT_EQ(form->TextureNames.size(), 2u);
  EXPECT_NE(form->TextureNames[0], 0);
  EXPECT_EQ(form->TextureNames[1], 0);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(bound, form->TextureNames[0]);
  GLint mag = 0, min = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
  EXPECT_EQ(mag, GL_LINEAR);
  EXPECT_EQ(min, GL_LINEAR);

  const TextureImage texture = BoundTexture();
  const toolkit::Picture& picture = form->Foto_Buyuk.Picture().Pixels();
  ASSERT_EQ(picture.width, 2048);
  EXPECT_EQ(texture.width, 2048);
  EXPECT_EQ(texture.height, 2048);
  EXPECT_TRUE(texture.bgr == BottomUp(picture)) << "texture differs from the picture";

  EXPECT_TRUE(form->Foto_Orta_Mesaj.Visible());
  EXPECT_FALSE(form->Foto_Dusuk_Mesaj.Visible());
  EXPECT_FALSE(fs::exists(File()));
  EXPECT_FALSE(fs::exists(Folder()));
}

TEST_F(TextureTest, MaximumOfExactly1024TakesTheSmallPictureAndItsBanner) {
  wrapped::calls().max_texture_size = 1024;
  form->LoadGLTextures();
  const TextureImage texture = BoundTexture();
  EXPECT_EQ(texture.width, 1024);
  EXPECT_EQ(texture.height, 1024);
  EXPECT_TRUE(texture.bgr == BottomUp(form->Foto_Kucuk.Picture().Pixels())) << "texture differs from the picture";
  EXPECT_TRUE(form->Foto_Dusuk_Mesaj.Visible());
  EXPECT_FALSE(form->Foto_Orta_Mesaj.Visible());
}

TEST_F(TextureTest, EveryOtherMaximumTakesTheLargePicture) {
  for (const GLint maximum : {0, 512, 1023, 1025, 2047, 2048, 4096, 16384}) {
    SCOPED_TRACE(maximum);
    form->Foto_Orta_Mesaj.Visible(false);
    wrapped::calls().max_texture_size = maximum;
    form->LoadGLTextures();
    EXPECT_TRUE(form->Foto_Orta_Mesaj.Visible());
    EXPECT_FALSE(form->Foto_Dusuk_Mesaj.Visible());
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 2048);
  }
}

TEST_F(TextureTest, LeftoverFileAndFolderAreReplacedAndRemoved) {
  fs::create_directory(Folder());
  std::ofstream(File()) << "left from an earlier run";
  form->LoadGLTextures();
  EXPECT_EQ(BoundTexture().width, 2048);
  EXPECT_FALSE(fs::exists(File()));
  EXPECT_FALSE(fs::exists(Folder()));
}

TEST_F(TextureTest, FolderWithOtherFilesIsKept) {
  fs::create_directory(Folder());
  std::ofstream(Folder() / "other.txt") << "not ours";
  form->LoadGLTextures();
  EXPECT_EQ(BoundTexture().width, 2048);
  EXPECT_FALSE(fs::exists(File()));
  EXPECT_TRUE(fs::exists(Folder() / "other.txt"));
  fs::remove_all(Folder());
}

// Saving fails (folder cannot be written): no file is made, the banner still shows, and
// the empty file that the open creates gives the empty texture.
TEST_F(TextureTest, FailedSaveStillShowsTheBannerAndLeavesTheTextureEmpty) {
  wrapped::calls().save_fails = true;
  EXPECT_TRUE(form->LoadGLTextures());
  EXPECT_TRUE(form->Foto_Orta_Mesaj.Visible());
  const TextureImage texture = BoundTexture();
  EXPECT_EQ(texture.width, 0);
  EXPECT_EQ(texture.height, 0);
  EXPECT_FALSE(fs::exists(File()));
  EXPECT_FALSE(fs::exists(Folder()));
}

// A bitmap file as the picture saving writes one: 54 header bytes, then the given rows.
std::vector<std::uint8_t> Bitmap(std::int32_t width, std::int32_t height, std::uint16_t bits,
                                 std::uint32_t colours_used, std::size_t pixel_bytes) {
  std::vector<std::uint8_t> file(54 + pixel_bytes);
  const auto put = [&](std::size_t offset, auto value) { std::memcpy(&file[offset], &value, sizeof value); };
  file[0] = 'B';
  file[1] = 'M';
  put(2, static_cast<std::uint32_t>(file.size()));
  put(10, std::uint32_t{54});
  put(14, std::uint32_t{40});
  put(18, width);
  put(22, height);
  put(26, std::uint16_t{1});
  put(28, bits);
  put(46, colours_used);
  for (std::size_t i = 54; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(i * 7);
  return file;
}

TEST_F(TextureTest, SmallBitmapIsUploadedAsItLies) {
  // 4 x 2 pixels: rows of 12 bytes, the first row of the file is texture row 0.
  wrapped::calls().saved_file = Bitmap(4, 2, 24, 0, 24);
  form->LoadGLTextures();
  const TextureImage texture = BoundTexture();
  ASSERT_EQ(texture.width, 4);
  ASSERT_EQ(texture.height, 2);
  const std::vector<std::uint8_t>& file = *wrapped::calls().saved_file;
  EXPECT_TRUE(std::equal(texture.bgr.begin(), texture.bgr.end(), file.begin() + 54));
  // The first texel: the file's bytes 54, 55 and 56 read as blue, green and red.
  GLubyte rgb[4 * 2 * 3] = {};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  EXPECT_EQ(rgb[0], file[56]);
  EXPECT_EQ(rgb[1], file[55]);
  EXPECT_EQ(rgb[2], file[54]);
}

std::vector<std::uint8_t> Truncated(std::vector<std::uint8_t> file, std::size_t length) {
  file.resize(length);
  return file;
}

struct HostileBitmap {
  const char* name;
  std::vector<std::uint8_t> file;
};

class HostileBitmapTest : public TextureTest, public ::testing::WithParamInterface<HostileBitmap> {};

// Anything but the 24-bit layout whose rows the file holds gives the empty texture: never a
// read or an upload past the pixel buffer.
TEST_P(HostileBitmapTest, GivesTheEmptyTexture) {
  wrapped::calls().saved_file = GetParam().file;
  EXPECT_TRUE(form->LoadGLTextures());
  const TextureImage texture = BoundTexture();
  EXPECT_EQ(texture.width, 0);
  EXPECT_EQ(texture.height, 0);
  EXPECT_FALSE(fs::exists(File()));
  EXPECT_FALSE(fs::exists(Folder()));
  form->Picture1_Paint();  // the sphere is drawn without the picture
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileBitmapTest,
    ::testing::Values(
        HostileBitmap{"empty_file", {}},
        HostileBitmap{"short_file", Truncated(Bitmap(4, 2, 24, 0, 24), 30)},
        HostileBitmap{"eight_bits_with_colour_table", Bitmap(4, 2, 8, 256, 1024 + 8)},
        HostileBitmap{"eight_bits_claiming_huge_colour_table", Bitmap(4, 2, 8, 0x7FFFFFFF, 16)},
        HostileBitmap{"thirty_two_bits", Bitmap(4, 2, 32, 0, 32)},
        HostileBitmap{"sixteen_bits", Bitmap(4, 2, 16, 0, 16)},
        HostileBitmap{"row_of_nine_bytes", Bitmap(3, 2, 24, 0, 24)},
        HostileBitmap{"byte_count_overflows", Bitmap(65536, 65536, 24, 0, 64)},
        HostileBitmap{"byte_count_past_int32", Bitmap(32768, 32768, 24, 0, 64)},
        HostileBitmap{"larger_than_the_file", Bitmap(2048, 2048, 24, 0, 1000)},
        HostileBitmap{"negative_width", Bitmap(-4, 2, 24, 0, 24)},
        HostileBitmap{"top_down_rows", Bitmap(4, -2, 24, 0, 24)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
