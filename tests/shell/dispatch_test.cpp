// The start-up routine's reading of the command line: the switch from the first two
// characters and the host handle from the rest.
#include "shell/ekran_koru_yordam.h"
#include "toolkit/runtime_error.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using EkranKoruYordam::HostHandleOf;
using EkranKoruYordam::SwitchOf;

// One parameter row: the command-line text and the switch SwitchOf should return for it.
struct SwitchCase {
  std::string argument_text;
  std::string expected;
};

class SwitchOfArgumentText : public testing::TestWithParam<SwitchCase> {};

TEST_P(SwitchOfArgumentText, TakesTheFirstTwoCharactersInUpperCase) {
  EXPECT_EQ(SwitchOf(GetParam().argument_text), GetParam().expected);
}

// The rows show that empty text counts as "/S", letters are upper-cased, only the first two
// characters count (so " /S" gives " /"), and unknown or dash switches come back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Switches, SwitchOfArgumentText,
    testing::Values(SwitchCase{"", "/S"}, SwitchCase{"/S", "/S"}, SwitchCase{"/s", "/S"},
                    SwitchCase{"/Sx", "/S"}, SwitchCase{"/s 1234", "/S"}, SwitchCase{"/c:12", "/C"},
                    SwitchCase{"/C 12", "/C"}, SwitchCase{"/p1234", "/P"},
                    SwitchCase{"/a 1234", "/A"}, SwitchCase{"-S", "-S"}, SwitchCase{"/", "/"},
                    SwitchCase{"/X", "/X"}, SwitchCase{" /S", " /"}));

// One parameter row: the command-line text and the signed 32-bit handle HostHandleOf should return
// for it.
struct HandleCase {
  std::string argument_text;
  std::int32_t expected;
};

class HostHandleOfArgumentText : public testing::TestWithParam<HandleCase> {};

TEST_P(HostHandleOfArgumentText, ReadsTheRestAsARoundedNumber) {
  EXPECT_EQ(HostHandleOf(GetParam().argument_text), GetParam().expected);
}

// The rows show that reading starts after the two switch characters, spaces between digits are
// skipped, a colon stops the number (giving 0), halves round to even (12.5 to 12, 13.5 to 14), and
// "&HFFFF" reads as -1.
INSTANTIATE_TEST_SUITE_P(
    Handles, HostHandleOfArgumentText,
    testing::Values(HandleCase{"/P 1234", 1234}, HandleCase{"/P1234", 1234}, HandleCase{"/P", 0},
                    HandleCase{"/P:1234", 0}, HandleCase{"/P 1 2 3 4", 1234},
                    HandleCase{"/P 12.5", 12}, HandleCase{"/P 13.5", 14},
                    HandleCase{"/A 1234", 1234}, HandleCase{"/P\t4194311\n", 4194311},
                    HandleCase{"/P &HFFFF", -1}, HandleCase{"/P -7", -7},
                    HandleCase{"/P 2147483647", 2147483647},
                    HandleCase{"/P -2147483648", -2147483647 - 1}, HandleCase{"P", 0},
                    HandleCase{"", 0}));

TEST(HostHandleOf, ANumberBeyond32BitsIsOverflow) {
  // Each text falls outside the signed 32-bit range, 2147483647.5 because it rounds up to
  // 2147483648, so each must throw the overflow error rather than wrap.
  for (const char* text : {"/P 2147483648", "/P 4294967296", "/P 2147483647.5", "/A 99999999999"}) {
    try {
      HostHandleOf(text);
      ADD_FAILURE() << text << " gave no error";
    } catch (const toolkit::RuntimeError& error) {
      EXPECT_EQ(error.number(), toolkit::error::overflow) << text;
    }
  }
}

}  // namespace
