// The embedded pictures: each is the committed file byte for byte, decodes to its fixed size in
// its fixed JPEG kind, the panoramas wrap round without a seam, stand upright and have smooth
// poles, the small panorama is the large one's scene, and the icon's ICO layout is consistent.
#include "assets/assets.h"
#include "jpeg_decode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using tavolin::assets::testing::DecodedJpeg;
using tavolin::assets::testing::decode_jpeg;
using tavolin::assets::testing::frame_marker;

using Asset = std::span<const std::uint8_t> (*)();

struct Picture {
    const char* name;
    Asset bytes;
    const char* file;
    int width;
    int height;
    bool progressive;
};

const Picture pictures[] = {
    {"panorama_2048", tavolin::assets::panorama_2048, "panorama_2048.jpg", 2048, 2048, false},
    {"panorama_1024", tavolin::assets::panorama_1024, "panorama_1024.jpg", 1024, 1024, false},
    {"banner_medium", tavolin::assets::banner_medium, "banner_medium.jpg", 610, 80, false},
    {"banner_low", tavolin::assets::banner_low, "banner_low.jpg", 610, 80, false},
    {"help_picture", tavolin::assets::help_picture, "help.jpg", 650, 286, true},
};

std::vector<std::uint8_t> committed_file(const std::string& name)
{
    std::ifstream file(std::string(TAVOLIN_ASSETS_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

DecodedJpeg decoded(Asset asset)
{
    std::string error;
    auto picture = decode_jpeg(asset(), error);
    if (!picture) {
        ADD_FAILURE() << "libjpeg: " << error;
        return {};
    }
    return *picture;
}

class EmbeddedPicture : public ::testing::TestWithParam<Picture> {};

TEST_P(EmbeddedPicture, is_the_committed_file_byte_for_byte)
{
    const std::span<const std::uint8_t> embedded = GetParam().bytes();
    const std::vector<std::uint8_t> file = committed_file(GetParam().file);
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(std::equal(embedded.begin(), embedded.end(), file.begin(), file.end()));
}

TEST_P(EmbeddedPicture, decodes_to_its_fixed_size_and_kind)
{
    const Picture& expected = GetParam();
    const DecodedJpeg picture = decoded(expected.bytes);
    EXPECT_EQ(picture.width, expected.width);
    EXPECT_EQ(picture.height, expected.height);
    EXPECT_EQ(picture.warnings, 0);
    EXPECT_EQ(picture.progressive, expected.progressive);
    EXPECT_EQ(picture.multiple_scans, expected.progressive);
    EXPECT_EQ(frame_marker(expected.bytes()), expected.progressive ? 0xC2 : 0xC0)
        << "baseline pictures have a SOF0 frame, the progressive one SOF2";
}

INSTANTIATE_TEST_SUITE_P(Assets, EmbeddedPicture, ::testing::ValuesIn(pictures),
                         [](const auto& info) { return std::string(info.param.name); });

// Mean absolute difference, over rows and channels, between two columns.
double column_difference(const DecodedJpeg& p, int a, int b)
{
    double sum = 0;
    for (int y = 0; y < p.height; ++y)
        for (int c = 0; c < 3; ++c)
            sum += std::abs(p.at(a, y, c) - p.at(b, y, c));
    return sum / (p.height * 3.0);
}

// Largest standard deviation of a channel along one row.
double row_spread(const DecodedJpeg& p, int y)
{
    double worst = 0;
    for (int c = 0; c < 3; ++c) {
        double sum = 0, squares = 0;
        for (int x = 0; x < p.width; ++x) {
            sum += p.at(x, y, c);
            squares += double(p.at(x, y, c)) * p.at(x, y, c);
        }
        const double mean = sum / p.width;
        worst = std::max(worst, std::sqrt(std::max(0.0, squares / p.width - mean * mean)));
    }
    return worst;
}

// Mean of one channel over a band of rows.
double band_mean(const DecodedJpeg& p, int first_row, int rows, int channel)
{
    double sum = 0;
    for (int y = first_row; y < first_row + rows; ++y)
        for (int x = 0; x < p.width; ++x)
            sum += p.at(x, y, channel);
    return sum / (double(rows) * p.width);
}

class Panorama : public ::testing::TestWithParam<Asset> {
protected:
    void SetUp() override { picture = decoded(GetParam()); }
    DecodedJpeg picture;
};

TEST_P(Panorama, left_and_right_edges_meet_like_neighbouring_columns)
{
    const int w = picture.width;
    ASSERT_GT(w, 8);
    double neighbours = 0;
    int pairs = 0;
    for (int x = 1; x < w; x += w / 64) {
        neighbours += column_difference(picture, x - 1, x);
        ++pairs;
    }
    neighbours /= pairs;
    const double seam = column_difference(picture, w - 1, 0);
    EXPECT_LT(seam, 1.5 * neighbours + 1.0) << "neighbouring columns differ by " << neighbours;
    // Two columns apart across the seam also differ no more than two columns apart elsewhere.
    EXPECT_LT(column_difference(picture, w - 1, 1), 2 * column_difference(picture, w / 2 - 1, w / 2 + 1) + 2.0);
}

TEST_P(Panorama, zenith_and_nadir_rows_are_nearly_uniform)
{
    // The rows next to the poles each show a tiny circle round one point of the sphere: the
    // sky there is one colour, the ground under the viewer's feet shows only its fine grain.
    // Colours drawn by column rather than by direction would streak them.
    for (const int y : {0, 1})
        EXPECT_LT(row_spread(picture, y), 3.0) << "row " << y;
    for (const int y : {picture.height - 2, picture.height - 1})
        EXPECT_LT(row_spread(picture, y), 8.0) << "row " << y;
}

TEST_P(Panorama, stands_upright_sky_above_and_ground_below)
{
    const int quarter = picture.height / 4;
    const double sky_blue = band_mean(picture, 0, quarter, 2), sky_red = band_mean(picture, 0, quarter, 0);
    const double ground_green = band_mean(picture, 3 * quarter, quarter, 1);
    const double ground_blue = band_mean(picture, 3 * quarter, quarter, 2);
    EXPECT_GT(sky_blue, sky_red + 40) << "the top quarter is blue sky";
    EXPECT_GT(ground_green, ground_blue + 40) << "the bottom quarter is green ground";
}

INSTANTIATE_TEST_SUITE_P(Assets, Panorama,
                         ::testing::Values(tavolin::assets::panorama_2048, tavolin::assets::panorama_1024),
                         [](const auto& info) { return info.index == 0 ? "size_2048" : "size_1024"; });

TEST(Panoramas, small_one_shows_the_large_ones_scene)
{
    const DecodedJpeg large = decoded(tavolin::assets::panorama_2048);
    const DecodedJpeg small = decoded(tavolin::assets::panorama_1024);
    ASSERT_EQ(large.width, 2 * small.width);
    ASSERT_EQ(large.height, 2 * small.height);
    double sum = 0;
    for (int y = 0; y < small.height; ++y)
        for (int x = 0; x < small.width; ++x)
            for (int c = 0; c < 3; ++c) {
                const double box = (large.at(2 * x, 2 * y, c) + large.at(2 * x + 1, 2 * y, c) +
                                    large.at(2 * x, 2 * y + 1, c) + large.at(2 * x + 1, 2 * y + 1, c)) / 4.0;
                sum += std::abs(box - small.at(x, y, c));
            }
    EXPECT_LT(sum / (double(small.width) * small.height * 3), 3.0);
}

// The icon file, read field by field (little-endian).
class Icon : public ::testing::Test {
protected:
    std::span<const std::uint8_t> file = tavolin::assets::icon();

    unsigned u16(std::size_t at) const { return file[at] | unsigned(file[at + 1]) << 8; }
    std::uint32_t u32(std::size_t at) const { return u16(at) | std::uint32_t(u16(at + 2)) << 16; }
    // Whether pixel (x, y), y counted from the top, is transparent in the AND mask.
    bool transparent(int x, int y) const
    {
        const std::size_t mask = 22 + 40 + 48 * 144;
        const std::size_t row = mask + std::size_t(47 - y) * 8;
        return (file[row + std::size_t(x / 8)] >> (7 - x % 8)) & 1;
    }
    // The colour bytes (blue, green, red) of pixel (x, y), y counted from the top.
    std::size_t colour_at(int x, int y) const { return 22 + 40 + std::size_t(47 - y) * 144 + std::size_t(x) * 3; }
};

TEST_F(Icon, directory_names_one_48x48_24_bit_image)
{
    ASSERT_GE(file.size(), 22u);
    EXPECT_EQ(u16(0), 0u);   // reserved
    EXPECT_EQ(u16(2), 1u);   // icon, not cursor
    EXPECT_EQ(u16(4), 1u);   // one image
    EXPECT_EQ(file[6], 48);  // width
    EXPECT_EQ(file[7], 48);  // height
    EXPECT_EQ(file[8], 0);   // no palette
    EXPECT_EQ(file[9], 0);   // reserved
    EXPECT_EQ(u16(10), 1u);  // planes
    EXPECT_EQ(u16(12), 24u); // bits per pixel
    // 40-byte header, 48 rows of 144 colour bytes, 48 mask rows of 4 bytes padded to 8.
    EXPECT_EQ(u32(14), 40u + 48 * 144 + 48 * 8);
    EXPECT_EQ(u32(18), 22u);
    EXPECT_EQ(file.size(), std::size_t(u32(18)) + u32(14));
}

TEST_F(Icon, bitmap_header_counts_colour_and_mask_rows)
{
    ASSERT_GE(file.size(), 62u);
    EXPECT_EQ(u32(22), 40u);      // header size
    EXPECT_EQ(u32(26), 48u);      // width
    EXPECT_EQ(u32(30), 96u);      // height: colour rows and mask rows
    EXPECT_EQ(u16(34), 1u);       // planes
    EXPECT_EQ(u16(36), 24u);      // bits per pixel
    EXPECT_EQ(u32(38), 0u);       // uncompressed
}

TEST_F(Icon, round_emblem_with_transparent_black_corners)
{
    ASSERT_EQ(file.size(), 22u + 40 + 48 * 144 + 48 * 8);
    for (const auto& [x, y] : {std::pair{0, 0}, {47, 0}, {0, 47}, {47, 47}}) {
        EXPECT_TRUE(transparent(x, y)) << x << "," << y;
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_EQ(file[colour_at(x, y) + c], 0) << x << "," << y;
    }
    EXPECT_FALSE(transparent(24, 24));
    EXPECT_FALSE(transparent(24, 2));
    EXPECT_FALSE(transparent(2, 24));
    const std::size_t centre = colour_at(24, 24);
    EXPECT_GT(file[centre] + file[centre + 1] + file[centre + 2], 60) << "the emblem is not black";
}

}  // namespace
