// The cursor: the program's display count, its place on the screen, and cursor shapes.
#include "tests/platform_core/test_support.h"

#include <gtest/gtest.h>

using namespace core_test;

namespace {

// The count starts at zero and each call returns it after the change: two hides give -1 and -2,
// two shows bring it back to 0, and -1 passed as the BOOL counts as a show, like any nonzero
// value.
TEST(Cursor, show_count_starts_at_zero_and_counts_both_ways) {
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_EQ(ShowCursor(FALSE), -2);
  EXPECT_EQ(ShowCursor(TRUE), -1);
  EXPECT_EQ(ShowCursor(TRUE), 0);
  EXPECT_EQ(ShowCursor(-1), 1) << "any nonzero value shows";
  EXPECT_EQ(ShowCursor(FALSE), 0);
}

TEST(Cursor, position_is_in_screen_pixels) {
  ASSERT_TRUE(SetCursorPos(100, 200));
  POINT point{};
  ASSERT_TRUE(GetCursorPos(&point));
  EXPECT_EQ(point.x, 100);
  EXPECT_EQ(point.y, 200);
  // Out-of-range coordinates are clamped rather than refused: x 2000 stops at 1023, the last
  // column of the screen, and y -5 stops at 0.
  SetCursorPos(2000, -5);
  GetCursorPos(&point);
  EXPECT_EQ(point.x, 1023) << "kept on the screen";
  EXPECT_EQ(point.y, 0);
}

TEST(Cursor, shapes) {
  const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow) << "a shared system cursor";
  // The shared arrow is not destroyed, so the same handle stays usable below.
  EXPECT_FALSE(DestroyCursor(arrow));
  // 32 x 32, every pixel transparent: a blank cursor.
  std::vector<BYTE> and_plane(128, 0xFF);
  std::vector<BYTE> xor_plane(128, 0x00);
  // 32 rows of 4 bytes make each 128-byte plane; an AND bit of 1 with an XOR bit of 0 leaves every
  // pixel transparent.
  const HCURSOR blank = CreateCursor(nullptr, 0, 0, 32, 32, and_plane.data(), xor_plane.data());
  ASSERT_NE(blank, nullptr);
  OwnedWindow window = make_top_level(0, 0, 20, 20);
  SetCursor(arrow);
  // SetCursor returns the cursor it replaces, so the handles chain arrow, blank, null; a zero
  // width is refused.
  EXPECT_EQ(SetCursor(blank), arrow);
  EXPECT_EQ(SetCursor(nullptr), blank);
  EXPECT_TRUE(DestroyCursor(blank));
  EXPECT_EQ(CreateCursor(nullptr, 0, 0, 0, 32, and_plane.data(), xor_plane.data()), nullptr);
}

}  // namespace
