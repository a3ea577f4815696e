// Val, the reader of numbers at the start of a text, and the conversions CInt, CLng and CSng,
// which round halves to even and raise error 6 "Overflow" out of range.
#include "toolkit/val.h"

#include "toolkit/runtime_error.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

namespace toolkit {
namespace {

bool is_ignored(char c) { return c == ' ' || c == '\t' || c == '\n'; }

std::string without_ignored(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  for (const char c : text) {
    if (!is_ignored(c)) kept += c;
  }
  return kept;
}

bool is_decimal_digit(char c) { return c >= '0' && c <= '9'; }

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

int digit_value(char c, int base) {
  int value = base;  // not a digit
  if (is_decimal_digit(c)) {
    value = c - '0';
  } else if (const char u = upper(c); u >= 'A' && u <= 'F') {
    value = u - 'A' + 10;
  }
  return value < base ? value : -1;
}

// "&H..." or "&O..." after the "&": base and digits. Below 65536 a 16-bit signed value,
// above a 32-bit signed value; more than 32 bits overflow.
double read_based(std::string_view text) {
  if (text.empty()) return 0;
  const char prefix = upper(text.front());
  const int base = prefix == 'H' ? 16 : prefix == 'O' ? 8 : 0;
  if (base == 0) return 0;
  std::uint64_t value = 0;
  for (const char c : text.substr(1)) {
    const int digit = digit_value(c, base);
    if (digit < 0) break;
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    if (value > std::numeric_limits<std::uint32_t>::max()) raise_error(error::overflow);
  }
  if (value < 65536) return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

struct DecimalText {
  std::string mantissa;        // integer digits, then "." and fraction digits when there are any
  int first_significant = 0;   // power of ten of the first non-zero digit, plus one
  bool all_zero = true;
  long exponent = 0;
};

// Reads sign-less decimal digits with at most one point and an optional exponent.
DecimalText scan_decimal(std::string_view text) {
  DecimalText number;
  std::size_t at = 0;
  int integer_digits = 0;
  int leading_fraction_zeros = 0;
  bool seen_point = false;
  bool seen_digit = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '.' && !seen_point) {
      seen_point = true;
      number.mantissa += c;
    } else if (is_decimal_digit(c)) {
      seen_digit = true;
      number.mantissa += c;
      if (c != '0') number.all_zero = false;
      if (!seen_point && !(number.all_zero && c == '0')) ++integer_digits;
      if (seen_point && number.all_zero) ++leading_fraction_zeros;
    } else {
      break;
    }
  }
  if (!seen_digit) {
    number.mantissa.clear();
    return number;
  }
  number.first_significant = integer_digits > 0 ? integer_digits : -leading_fraction_zeros;

  // Exponent: "E" or "D", optional sign, digits; without digits it is no exponent.
  if (at < text.size() && (upper(text[at]) == 'E' || upper(text[at]) == 'D')) {
    std::size_t e = at + 1;
    bool negative = false;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) negative = text[e++] == '-';
    constexpr long saturated = 1'000'000;
    long exponent = 0;
    bool any = false;
    for (; e < text.size() && is_decimal_digit(text[e]); ++e) {
      any = true;
      if (exponent < saturated) exponent = exponent * 10 + (text[e] - '0');
    }
    if (any) number.exponent = negative ? -exponent : exponent;
  }
  return number;
}

double read_decimal(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const DecimalText number = scan_decimal(text);
  if (number.mantissa.empty() || number.all_zero) return 0;
  const std::string spelled = number.mantissa + 'e' + std::to_string(number.exponent);
  double value = 0;
  const auto result = std::from_chars(spelled.data(), spelled.data() + spelled.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    if (number.first_significant + number.exponent > 0) raise_error(error::overflow);
    return 0;
  }
  return negative ? -value : value;
}

// Rounds halves to even and checks the range of the target type.
template <class Int>
Int round_to(double value) {
  const double rounded = std::nearbyint(value);
  if (!(rounded >= static_cast<double>(std::numeric_limits<Int>::min()) &&
        rounded <= static_cast<double>(std::numeric_limits<Int>::max()))) {
    raise_error(error::overflow);
  }
  return static_cast<Int>(rounded);
}

}  // namespace

double Val(std::string_view text) {
  const std::string kept = without_ignored(text);
  if (!kept.empty() && kept.front() == '&') return read_based(std::string_view(kept).substr(1));
  return read_decimal(kept);
}

std::int16_t CInt(double value) { return round_to<std::int16_t>(value); }

std::int32_t CLng(double value) { return round_to<std::int32_t>(value); }

float CSng(double value) {
  constexpr double largest = std::numeric_limits<float>::max();
  // Halfway between the largest single and the next power of two rounds away to infinity.
  const double limit = largest + std::ldexp(1.0, 103);
  if (std::isnan(value) || std::fabs(value) >= limit) raise_error(error::overflow);
  if (std::fabs(value) > largest) return static_cast<float>(std::copysign(largest, value));
  return static_cast<float>(value);
}

}  // namespace toolkit
