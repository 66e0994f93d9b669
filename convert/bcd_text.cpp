#include "convert/bcd_text.h"

#include <algorithm>

#include "convert/convert_error.h"

namespace bwk {
namespace {

constexpr std::uint8_t kBcdSignBit = 0x80;
constexpr std::uint8_t kBcdPlacesMask = 0x3F;

// The digit at `index`, counted from the most significant.
int NibbleAt(const TBcd& value, int index) {
  std::uint8_t pair = value.Fraction[index / 2];
  return index % 2 == 0 ? pair >> 4 : pair & 0x0F;
}

}  // namespace

Result<TBcd> TextToBcd(std::string_view text) {
  std::string_view rest = text;
  bool negative = false;
  if (rest.starts_with('-') || rest.starts_with('+')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  // One pass checks the characters and finds the decimal point.
  std::size_t dot = std::string_view::npos;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (c == '.' && dot == std::string_view::npos) {
      dot = i;
    } else if (c < '0' || c > '9') {
      return ConvertFailure(kInvalidBcdText, text);
    }
  }
  std::string_view integer = rest.substr(0, dot);
  std::string_view fraction = dot == std::string_view::npos ? "" : rest.substr(dot + 1);
  if (integer.empty() || (dot != std::string_view::npos && fraction.empty())) {
    return ConvertFailure(kInvalidBcdText, text);
  }
  integer.remove_prefix(std::min(integer.find_first_not_of('0'), integer.size() - 1));
  while (integer.size() + fraction.size() > kMaxBcdDigits && fraction.ends_with('0')) {
    fraction.remove_suffix(1);
  }
  if (integer.size() + fraction.size() > kMaxBcdDigits) {
    return ConvertFailure(kInvalidBcdText, text);
  }

  // A value below 1 keeps no integer digit: "0.25" is the digits 25 with
  // two places. A zero digit before the point would count one digit more
  // than a numeric(p, s) column of p = s holds, and decimal libraries of
  // Pascal hosts compare such a record wrongly.
  if (integer == "0" && !fraction.empty()) integer = {};

  TBcd value{};
  int count = 0;
  bool nonzero = false;
  auto pack = [&](std::string_view digits) {
    for (char c : digits) {
      int digit = c - '0';
      std::uint8_t& pair = value.Fraction[count / 2];
      pair = static_cast<std::uint8_t>(count % 2 == 0 ? digit << 4 : pair | digit);
      nonzero = nonzero || digit != 0;
      ++count;
    }
  };
  pack(integer);
  pack(fraction);
  value.Precision = static_cast<std::uint8_t>(count);
  value.SignSpecialPlaces = static_cast<std::uint8_t>(fraction.size());
  if (negative && nonzero) value.SignSpecialPlaces |= kBcdSignBit;
  return value;
}

std::string BcdToText(const TBcd& value) {
  int digits = std::min<int>(value.Precision, kMaxBcdDigits);
  int places = std::min<int>(value.SignSpecialPlaces & kBcdPlacesMask, digits);
  std::string text;
  if (value.SignSpecialPlaces & kBcdSignBit) text += '-';
  if (digits == places) text += '0';
  for (int i = 0; i < digits; ++i) {
    if (i == digits - places) text += '.';
    text += static_cast<char>('0' + NibbleAt(value, i));
  }
  return text;
}

bool IsValidBcd(const TBcd& value) {
  int digits = value.Precision;
  if (digits > kMaxBcdDigits || (value.SignSpecialPlaces & kBcdPlacesMask) > digits) return false;
  for (int i = 0; i < digits; ++i) {
    if (NibbleAt(value, i) > 9) return false;
  }
  return true;
}

}  // namespace bwk
