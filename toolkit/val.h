// Reading numbers from text (Val) and the conversions to 16-bit, 32-bit and single-precision
// values, which round halves to even and raise error 6 "Overflow" out of range.
#pragma once

#include <cstdint>
#include <string_view>

namespace toolkit {

// The number at the start of text. Blanks, tabs and line feeds are ignored wherever they
// stand. Decimal: optional sign, digits with at most one ".", optional exponent ("E" or "D",
// optional sign, digits). "&H" hexadecimal or "&O" octal digits (no sign): a value below
// 65536 is a 16-bit signed value (&HFFFF = -1), a larger one a 32-bit signed value; beyond
// 32 bits is error 6. Reading stops at the first character that cannot continue the number;
// no number gives 0. A decimal number beyond the double range is error 6.
double Val(std::string_view text);

std::int16_t CInt(double value);
std::int32_t CLng(double value);
// Rounded to the nearest single-precision value; beyond the single range is error 6.
float CSng(double value);

}  // namespace toolkit
