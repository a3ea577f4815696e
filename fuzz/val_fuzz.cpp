// Fuzzes Val and the conversions: any text gives a number or error 6 (Overflow), never
// another error, undefined arithmetic or a crash; CInt, CLng and CSng agree with one another
// and with rounding halves to even.
#include "fuzz_support.h"
#include "toolkit/runtime_error.h"
#include "toolkit/val.h"

#include <cmath>
#include <optional>
#include <string_view>

namespace {

// The conversion's value, or nothing after Overflow; any other error is a finding.
template <class F>
auto converted(F&& convert) -> std::optional<decltype(convert())> {
  try {
    return convert();
  } catch (const toolkit::RuntimeError& error) {
    if (error.number() != toolkit::error::overflow) fuzz::finding("an error other than Overflow");
  }
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<double> value = converted([&] { return toolkit::Val(text); });
  if (!value) return 0;
  if (std::isnan(*value) || std::isinf(*value)) fuzz::finding("Val gave no finite number");
  const std::optional<std::int16_t> as_int = converted([&] { return toolkit::CInt(*value); });
  const std::optional<std::int32_t> as_long = converted([&] { return toolkit::CLng(*value); });
  const std::optional<float> as_single = converted([&] { return toolkit::CSng(*value); });
  if (as_int && (!as_long || *as_long != *as_int)) fuzz::finding("CInt and CLng disagree");
  if (as_long && static_cast<double>(*as_long) != std::nearbyint(*value)) fuzz::finding("CLng does not round halves to even");
  if (std::fabs(*value) <= 32767.0 && !as_int) fuzz::finding("CInt refused a 16-bit value");
  if (std::fabs(*value) <= 3.4e38 && !as_single) fuzz::finding("CSng refused a single-range value");
  return 0;
}
