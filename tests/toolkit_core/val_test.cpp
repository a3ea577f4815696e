// Val's reading of numbers and the rounding conversions CInt, CLng, CSng.
#include "toolkit/runtime_error.h"
#include "toolkit/val.h"

#include "tests/support/runtime_error_number.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

namespace {

using toolkit::CInt;
using toolkit::CLng;
using toolkit::CSng;
using toolkit::Val;
using test_support::error_number_of;

// One text and the number Val is expected to read from it.
struct ValCase {
  std::string text;
  double value;
};

// Blanks, tabs and line feeds are dropped anywhere, but a carriage return, a colon or any other
// character ends the reading and keeps what was read: "1.2.3" gives 1.2 and "1,5" gives 1. An
// exponent with no digits ("1E+") is dropped. Only one sign is taken, so "--1" gives 0, and
// "1E-999" reads as 0 without an error.
TEST(Val, ReadsTheNumberAtTheStartOfText) {
  const ValCase cases[] = {
      {"1234", 1234},
      {" 1 2 3 4", 1234},
      {"1\t2\n3 4", 1234},
      {"\r1234", 0},  // a carriage return is not ignored
      {":1234", 0},
      {"", 0},
      {"abc", 0},
      {"12.5", 12.5},
      {"13.5", 13.5},
      {"1.2.3", 1.2},
      {".5", 0.5},
      {"-.5", -0.5},
      {"+7", 7},
      {"-", 0},
      {".", 0},
      {"--1", 0},
      {"1E3", 1000},
      {"1e3", 1000},
      {"1D2", 100},
      {"1d-2", 0.01},
      {"2.5E+1", 25},
      {"1E", 1},
      {"1E+", 1},
      {"1Ex", 1},
      {"  -12.5e1x", -125},
      {"- 1 2 . 5 e 1", -125},
      {"12abc", 12},
      {"1,5", 1},
      {"0.000", 0},
      {"007", 7},
      {"1E-999", 0},
      {"123456789012", 123456789012.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Val(c.text), c.value) << '"' << c.text << '"';
  }
}

// Values up to &HFFFF are read as signed 16 bits and larger ones as signed 32 bits, whatever the
// digit count. So &H8000 is 32768 − 65536 = −32768, &H0000FFFF is −1 and &H10000 stays 65536.
// Reading stops at the first character that is not a digit of the base, so &H1G gives 1 and &O8
// gives 0.
TEST(Val, ReadsHexadecimalAndOctalAsSixteenOrThirtyTwoBitValues) {
  const ValCase cases[] = {
      {"&HFFFF", -1},
      {"&hffff", -1},
      {"&H7FFF", 32767},
      {"&H8000", -32768},
      {"&H10000", 65536},
      {"&H0000FFFF", -1},
      {"&HFFFFFFFF", -1},
      {"&H80000000", -2147483648.0},
      {"&H7FFFFFFF", 2147483647},
      {"&H1G", 1},
      {"& H 1 0", 16},
      {"&H", 0},
      {"&O17", 15},
      {"&o177777", -1},
      {"&O8", 0},
      {"&X1", 0},
      {"-&H1", 0},  // a sign belongs to decimal numbers only
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Val(c.text), c.value) << '"' << c.text << '"';
  }
}

// A hexadecimal value beyond 32 bits, or a decimal one beyond the double range, raises 6. A zero
// mantissa with a huge exponent is expected to read without any error.
TEST(Val, NumbersBeyondTheRangesOverflow) {
  EXPECT_EQ(error_number_of([] { Val("&H100000000"); }), 6);
  EXPECT_EQ(error_number_of([] { Val("1E400"); }), 6);
  EXPECT_EQ(error_number_of([] { Val("-1D99999999999999999999"); }), 6);
  EXPECT_EQ(error_number_of([] { Val("0E99999"); }), 0);
}

// The rounded value is compared only when overflows is false.
struct RoundingCase {
  double value;
  long long rounded;  // or no value: overflow
  bool overflows;
};

// Halves go to the even neighbour, and that decides the edges: 32767.5 rounds to 32768 and
// overflows, while −32768.5 rounds to −32768 and fits.
TEST(CInt, RoundsHalvesToEvenWithinSixteenBits) {
  const RoundingCase cases[] = {
      {15, 15, false},          {7.5, 8, false},          {6.5, 6, false},
      {-6.5, -6, false},        {-7.5, -8, false},        {0.49999999, 0, false},
      {32767, 32767, false},    {32767.49, 32767, false}, {32767.5, 0, true},
      {-32768.5, -32768, false}, {-32768.51, 0, true},    {-32769, 0, true},
      {NAN, 0, true},           {INFINITY, 0, true},
  };
  for (const auto& c : cases) {
    if (c.overflows) {
      EXPECT_EQ(error_number_of([&] { CInt(c.value); }), 6) << c.value;
    } else {
      EXPECT_EQ(CInt(c.value), c.rounded) << c.value;
    }
  }
}

// The same edges at 32 bits: 2147483647.5 rounds up to 2147483648 and overflows. 4294967295 is not
// read as unsigned, so it overflows too.
TEST(CLng, RoundsHalvesToEvenWithinThirtyTwoBits) {
  const RoundingCase cases[] = {
      {12.5, 12, false},
      {13.5, 14, false},
      {1234, 1234, false},
      {2147483647, 2147483647, false},
      {2147483647.49, 2147483647, false},
      {2147483647.5, 0, true},
      {-2147483648.5, -2147483648LL, false},
      {-2147483649.0, 0, true},
      {4294967295.0, 0, true},
      {NAN, 0, true},
  };
  for (const auto& c : cases) {
    if (c.overflows) {
      EXPECT_EQ(error_number_of([&] { CLng(c.value); }), 6) << c.value;
    } else {
      EXPECT_EQ(CLng(c.value), c.rounded) << c.value;
    }
  }
}

// Val's reading fed into CLng: "1 2 3 4" still gives 1234, 13.5 rounds to the even 14, and
// 99999999999 overflows 32 bits.
TEST(CLng, ReadsTheHostHandleOfTheCommandLine) {
  EXPECT_EQ(CLng(Val(" 1234")), 1234);
  EXPECT_EQ(CLng(Val("1 2 3 4")), 1234);
  EXPECT_EQ(CLng(Val(":1234")), 0);
  EXPECT_EQ(CLng(Val("")), 0);
  EXPECT_EQ(CLng(Val("12.5")), 12);
  EXPECT_EQ(CLng(Val("13.5")), 14);
  EXPECT_EQ(error_number_of([] { CLng(Val("99999999999")); }), 6);
}

// The gap between floats near FLT_MAX is 2^104. Adding 2^102 stays below the halfway point and
// rounds back to FLT_MAX, while adding 2^103 lands exactly halfway; ties go to even, which is past
// the largest float, so it overflows.
TEST(CSng, RoundsToTheNearestSingleAndOverflowsBeyondItsRange) {
  EXPECT_EQ(CSng(0.1), 0.1f);
  EXPECT_EQ(CSng(16777217.0), 16777216.0f);  // halfway: to even
  EXPECT_EQ(CSng(16777219.0), 16777220.0f);
  EXPECT_EQ(CSng(-0.6), -0.6f);
  EXPECT_EQ(CSng(FLT_MAX), FLT_MAX);
  EXPECT_EQ(CSng(static_cast<double>(FLT_MAX) + std::ldexp(1.0, 102)), FLT_MAX);
  EXPECT_EQ(CSng(-(static_cast<double>(FLT_MAX) + std::ldexp(1.0, 102))), -FLT_MAX);
  EXPECT_EQ(error_number_of([] { CSng(static_cast<double>(FLT_MAX) + std::ldexp(1.0, 103)); }), 6);
  EXPECT_EQ(error_number_of([] { CSng(1e39); }), 6);
  EXPECT_EQ(error_number_of([] { CSng(-1e39); }), 6);
  EXPECT_EQ(error_number_of([] { CSng(NAN); }), 6);
}

}  // namespace
