/*
 * Converts between decimal text and TBcd, which packs two digits into each Fraction byte, most
 * significant first. Precision counts the digits; SignSpecialPlaces holds the sign in its top bit
 * and the number of decimal places in its low six.
 */
#include "utils/bcd_text.h"

#include <algorithm>

#include "utils/convert_error.h"

namespace bwk {
namespace {

constexpr std::uint8_t kBcdSignBit = 0x80;
constexpr std::uint8_t kBcdPlacesMask = 0x3F;

bool IsDigitRun(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The digit at `index`, counted from the most significant.
int NibbleAt(const TBcd& value, int index) {
  std::uint8_t pair = value.Fraction[index / 2];
  return index % 2 == 0 ? pair >> 4 : pair & 0x0F;
}

void SetNibble(TBcd& value, int index, int digit) {
  std::uint8_t& pair = value.Fraction[index / 2];
  pair = static_cast<std::uint8_t>(index % 2 == 0 ? (pair & 0x0F) | (digit << 4)
                                                  : (pair & 0xF0) | digit);
}

}  // namespace

// "-012.50" becomes the digits 1250 with Precision 4, two places and the sign bit: Fraction starts
// 0x12 0x50 and SignSpecialPlaces is 0x82.
TBcd TextToBcd(std::string_view text) {
  std::string_view rest = text;
  bool negative = false;
  if (rest.starts_with('-') || rest.starts_with('+')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  std::size_t dot = rest.find('.');
  std::string_view integer = rest.substr(0, dot);
  std::string_view fraction = dot == std::string_view::npos ? "" : rest.substr(dot + 1);
  // Digits are required on both sides of a point, so ".5" and "5." are refused; a second point
  // fails as a non-digit in the fraction.
  if (!IsDigitRun(integer) || (dot != std::string_view::npos && !IsDigitRun(fraction))) {
    RaiseConvertError(kInvalidBcdText, text);
  }
  // Leaves at least one digit: for "000" the search gives npos, and size() - 1 keeps the last
  // zero.
  integer.remove_prefix(std::min(integer.find_first_not_of('0'), integer.size() - 1));
  // Trailing zeros go only when the digits do not fit, so "1.50" keeps its two places.
  while (integer.size() + fraction.size() > kMaxBcdDigits && fraction.ends_with('0')) {
    fraction.remove_suffix(1);
  }
  if (integer.size() + fraction.size() > kMaxBcdDigits) RaiseConvertError(kInvalidBcdText, text);

  TBcd value{};
  int count = 0;
  bool nonzero = false;
  for (std::string_view part : {integer, fraction}) {
    for (char c : part) {
      SetNibble(value, count++, c - '0');
      nonzero = nonzero || c != '0';
    }
  }
  value.Precision = static_cast<std::uint8_t>(count);
  value.SignSpecialPlaces = static_cast<std::uint8_t>(fraction.size());
  // "-0.00" is stored without a sign.
  if (negative && nonzero) value.SignSpecialPlaces |= kBcdSignBit;
  return value;
}

std::string BcdToText(const TBcd& value) {
  int digits = std::min<int>(value.Precision, kMaxBcdDigits);
  int places = std::min<int>(value.SignSpecialPlaces & kBcdPlacesMask, digits);
  std::string text;
  if (value.SignSpecialPlaces & kBcdSignBit) text += '-';
  // With no integer digits a zero leads: digits 25 with two places read "0.25", and Precision 0
  // gives "0".
  if (digits == places) text += '0';
  for (int i = 0; i < digits; ++i) {
    if (i == digits - places) text += '.';
    text += static_cast<char>('0' + NibbleAt(value, i));
  }
  return text;
}

}  // namespace bwk
