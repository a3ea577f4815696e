// The viewer's stepping arithmetic: the single-precision limits, double steps rounded when
// stored, and the field of view's rounding.
#include "viewer/arithmetic.h"

#include <gtest/gtest.h>

namespace {

using namespace viewer_arithmetic;

TEST(ViewerArithmetic, ScaleLimitsAreTheSinglePrecisionValues) {
  EXPECT_EQ(static_cast<double>(kSmallestScale), 0.0032099999953061342);
  EXPECT_EQ(static_cast<double>(kLargestScale), 9.999990463256836);
}

TEST(ViewerArithmetic, StepsAreTakenInDoubleAndRoundedWhenStored) {
  EXPECT_EQ(static_cast<double>(Multiplied(0.6f, 1.1)), 0.6600000262260437);
  EXPECT_EQ(static_cast<double>(Multiplied(0.6f, 0.9)), 0.5400000214576721);
  // In single precision 0.6f * 1.1f gives another value: the double product matters.
  EXPECT_EQ(Added(0.0f, -0.2), -0.2f);
  EXPECT_EQ(Added(1e8f, 0.4), 1e8f);
}

TEST(ViewerArithmetic, FieldOfViewStepsAreWholeDegrees) {
  EXPECT_EQ(RoundedView(100, 0.6), 101);
  EXPECT_EQ(RoundedView(100, -0.6), 99);
  EXPECT_EQ(RoundedView(120, 0.6), 121);
  EXPECT_EQ(AtMostWidest(121), 120);
  EXPECT_EQ(AtLeastNarrowest(59), 60);
  EXPECT_EQ(AtMostWidest(119), 119);
}

}  // namespace
