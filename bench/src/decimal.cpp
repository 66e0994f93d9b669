/*
 * Packs decimal text into BCD digits and turns such records into scaled 64-bit integers.
 * ParseDecimal turns "-12.50" into the bytes 0x12 and 0x50, with Precision 4 and SignSpecialPlaces
 * 0x82; BcdToScaled reads that back as -1250 with 2 places. BcdToInt64 builds on BcdToScaled and
 * accepts only values without places.
 */
#include "bench/src/decimal.h"

#include <stdexcept>
#include <string>

namespace bwk::bench {
namespace {

constexpr std::uint8_t kSignBit = 0x80;
constexpr std::uint8_t kPlacesMask = 0x3F;
constexpr int kMaxDigits = 64;
constexpr int kMaxInt64Digits = 19;

[[noreturn]] void NotADecimal(std::string_view text) {
  throw std::runtime_error("not a decimal: '" + std::string(text) + "'");
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

[[noreturn]] void TooWide() {
  throw std::runtime_error("decimal wider than 64 bits");
}

}  // namespace

TBcd ParseDecimal(std::string_view text) {
  TBcd value{};
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative || (!text.empty() && text[0] == '+')) ++i;
  // Leading zeros of the integer part go, but one digit stays.
  while (i + 1 < text.size() && text[i] == '0' && IsDigit(text[i + 1])) ++i;
  int count = 0;
  int places = 0;
  bool nonzero = false;
  bool inFraction = false;
  bool digitsBefore = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !inFraction && digitsBefore) {
      inFraction = true;
      continue;
    }
    // The limit is checked before the digit is stored, so a 65th digit throws instead of being
    // written past the 32 bytes that 64 digits fill.
    if (!IsDigit(c) || count == kMaxDigits) NotADecimal(text);
    const int digit = c - '0';
    // Even positions take the high half of a byte and odd ones the low half; the OR relies on
    // value starting zeroed.
    value.Fraction[count / 2] |= static_cast<std::uint8_t>(count % 2 ? digit : digit << 4);
    ++count;
    places += inFraction;
    nonzero |= digit != 0;
    digitsBefore = true;
  }
  // Rejects empty text, a lone sign and "5."; ".5" has already failed in the loop, as a point
  // needs a digit before it.
  if (!digitsBefore || (inFraction && places == 0)) NotADecimal(text);
  value.Precision = static_cast<std::uint8_t>(count);
  // Zero never carries a sign, so "-0.00" equals "0.00". At least one digit precedes the point,
  // which limits places to 63 and keeps them within the six bits of kPlacesMask.
  value.SignSpecialPlaces =
      static_cast<std::uint8_t>(places | (negative && nonzero ? kSignBit : 0));
  return value;
}

ScaledDecimal BcdToScaled(const TBcd& value) {
  // More than 19 stored digits are refused outright, even if some are leading zeros. Nineteen
  // digits can still overflow, hence the checked arithmetic below.
  if (value.Precision > kMaxInt64Digits) TooWide();
  const bool negative = value.SignSpecialPlaces & kSignBit;
  // Accumulated negative: -9223372036854775808 fits, its opposite does not.
  std::int64_t unscaled = 0;
  for (int i = 0; i < value.Precision; ++i) {
    const std::uint8_t pair = value.Fraction[i / 2];
    const int digit = i % 2 ? pair & 0x0F : pair >> 4;
    if (__builtin_mul_overflow(unscaled, 10, &unscaled) ||
        __builtin_sub_overflow(unscaled, digit, &unscaled)) {
      TooWide();
    }
  }
  // A positive 9223372036854775808 gets through the loop as a negative number and is caught here.
  if (!negative && __builtin_sub_overflow(0, unscaled, &unscaled)) TooWide();
  return {unscaled, value.SignSpecialPlaces & kPlacesMask};
}

std::int64_t BcdToInt64(const TBcd& value) {
  const ScaledDecimal scaled = BcdToScaled(value);
  if (scaled.places != 0) throw std::runtime_error("bigint delivered with decimal places");
  return scaled.unscaled;
}

}  // namespace bwk::bench
