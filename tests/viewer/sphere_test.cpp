// The sphere as Objekt issues it, recorded through the sink seam: strips, vertex pairs,
// the seam, the poles, the first pair, the equator and the exact constants.
#include "viewer/sphere.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Vertex {
  float s, t;
  float x, y, z;
};

struct Strip {
  int colours = 0;
  float red = 0, green = 0, blue = 0;
  std::vector<Vertex> vertices;
  bool ended = false;
};

// Records the calls; a tex_coord must come right before its vertex.
struct Recorder {
  std::vector<Strip> strips;
  bool tex_pending = false;
  float s = 0, t = 0;
  int out_of_order = 0;

  void begin_strip() { strips.emplace_back(); }
  void colour(float r, float g, float b) {
    auto& strip = strips.back();
    ++strip.colours;
    strip.red = r, strip.green = g, strip.blue = b;
  }
  void tex_coord(float ss, float tt) {
    out_of_order += tex_pending ? 1 : 0;
    s = ss, t = tt, tex_pending = true;
  }
  void vertex(float x, float y, float z) {
    out_of_order += tex_pending ? 0 : 1;
    strips.back().vertices.push_back({s, t, x, y, z});
    tex_pending = false;
  }
  void end_strip() { strips.back().ended = true; }
};

class SphereTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sphere::issue(recorder); }
  static const Strip& band(int i) { return recorder.strips.at(i); }
  // Pair j of a band: element 0 the upper vertex, element 1 the lower.
  static const Vertex& upper(int i, int j) { return band(i).vertices.at(2 * j); }
  static const Vertex& lower(int i, int j) { return band(i).vertices.at(2 * j + 1); }
  static inline Recorder recorder;
};

constexpr float kRounding = 0.01f;  // a few units in the last place of coordinates near 8000

TEST_F(SphereTest, IssuesThirtyTwoWhiteStripsOfSixtyFivePairs) {
  ASSERT_EQ(recorder.strips.size(), 32u);
  for (const auto& strip : recorder.strips) {
    EXPECT_EQ(strip.vertices.size(), 130u);
    EXPECT_EQ(strip.colours, 1);
    EXPECT_EQ(strip.red, 1.0f);
    EXPECT_EQ(strip.green, 1.0f);
    EXPECT_EQ(strip.blue, 1.0f);
    EXPECT_TRUE(strip.ended);
  }
  EXPECT_EQ(recorder.out_of_order, 0);
}

TEST_F(SphereTest, TextureCoordinatesAreExactAndUpperComesFirst) {
  for (int i = 0; i < 32; ++i) {
    for (int j = 0; j <= 64; ++j) {
      EXPECT_EQ(upper(i, j).s, static_cast<float>(j) / 64);
      EXPECT_EQ(lower(i, j).s, static_cast<float>(j) / 64);
      EXPECT_EQ(upper(i, j).t, static_cast<float>(i + 1) / 32);
      EXPECT_EQ(lower(i, j).t, static_cast<float>(i) / 32);
      EXPECT_GT(upper(i, j).y, lower(i, j).y);
    }
  }
}

TEST_F(SphereTest, SeamClosesEachBandWithSOne) {
  for (int i = 0; i < 32; ++i) {
    for (const auto* pair : {&upper(i, 0), &lower(i, 0)}) {
      const Vertex& closing = pair == &upper(i, 0) ? upper(i, 64) : lower(i, 64);
      EXPECT_NEAR(closing.x, pair->x, kRounding);
      EXPECT_NEAR(closing.y, pair->y, kRounding);
      EXPECT_NEAR(closing.z, pair->z, kRounding);
      EXPECT_EQ(pair->s, 0.0f);
      EXPECT_EQ(closing.s, 1.0f);
    }
  }
}

TEST_F(SphereTest, PolesCloseTheSphere) {
  for (int j = 0; j <= 64; ++j) {
    EXPECT_NEAR(lower(0, j).x, 0.0f, kRounding);
    EXPECT_NEAR(lower(0, j).y, -8000.0f, kRounding);
    EXPECT_NEAR(lower(0, j).z, 0.0f, kRounding);
    EXPECT_EQ(lower(0, j).t, 0.0f);
    EXPECT_NEAR(upper(31, j).x, 0.0f, kRounding);
    EXPECT_NEAR(upper(31, j).y, 8000.0f, kRounding);
    EXPECT_NEAR(upper(31, j).z, 0.0f, kRounding);
    EXPECT_EQ(upper(31, j).t, 1.0f);
  }
}

// pi is 3.14159265358979, not the full-precision constant: the south pole's x is then about
// 1.29e-11 (with the full-precision pi it would be about 4.9e-13).
TEST_F(SphereTest, SouthPoleCarriesTheShortPi) {
  EXPECT_NEAR(lower(0, 0).x, 1.2924e-11f, 0.001e-11f);
  EXPECT_EQ(lower(0, 0).z, 0.0f);
}

TEST_F(SphereTest, FirstPairOfBandZero) {
  const double step = 2 * 3.14159265358979 / 64;
  EXPECT_NEAR(upper(0, 0).x, static_cast<float>(8000 * std::sin(step)), 0.001f);
  EXPECT_NEAR(upper(0, 0).y, static_cast<float>(-8000 * std::cos(step)), kRounding);
  EXPECT_EQ(upper(0, 0).z, 0.0f);
  EXPECT_EQ(upper(0, 0).s, 0.0f);
  EXPECT_EQ(upper(0, 0).t, 0.03125f);
  EXPECT_EQ(lower(0, 0).s, 0.0f);
  EXPECT_EQ(lower(0, 0).t, 0.0f);
  EXPECT_EQ(&recorder.strips[0].vertices[0], &upper(0, 0));  // the upper vertex opens the strip
}

TEST_F(SphereTest, EquatorLiesAtLatitudeZero) {
  for (const Vertex& v : {upper(15, 0), lower(16, 0)}) {
    EXPECT_EQ(v.x, 8000.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_EQ(v.s, 0.0f);
    EXPECT_EQ(v.t, 0.5f);
  }
  for (const Vertex& v : {upper(15, 16), lower(16, 16)}) {
    EXPECT_NEAR(v.x, 0.0f, kRounding);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 8000.0f);
    EXPECT_EQ(v.s, 0.25f);
    EXPECT_EQ(v.t, 0.5f);
  }
}

// Longitude grows from +x towards +z; every vertex lies on the radius 8000.
TEST_F(SphereTest, VerticesLieOnTheRadiusWithLongitudeTowardsZ) {
  for (int i = 0; i < 32; ++i) {
    for (const Vertex& v : band(i).vertices) {
      EXPECT_NEAR(std::hypot(double{v.x}, double{v.y}, double{v.z}), 8000.0, 0.01);
    }
  }
  EXPECT_GT(upper(15, 8).z, 0.0f);
  EXPECT_GT(upper(15, 8).x, 0.0f);
  EXPECT_LT(upper(15, 32).x, -7999.0f);
  EXPECT_LT(upper(15, 48).z, -7999.0f);
}

}  // namespace
