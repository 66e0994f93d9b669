#include "convert/fast_text.h"

#include <cstring>

namespace bwk {
namespace {

constexpr int kMaxDigits = 64;
constexpr std::uint8_t kBcdSignBit = 0x80;

// The digit a character stands for; 10 to 255 for any other character.
inline unsigned DigitOf(char c) {
  return static_cast<unsigned char>(c - '0');
}

// Two digits at p, or a value above 99 when either is not a digit.
inline unsigned TwoDigits(const char* p) {
  unsigned hi = DigitOf(p[0]);
  unsigned lo = DigitOf(p[1]);
  return hi > 9 || lo > 9 ? 100 : hi * 10 + lo;
}

bool IsLeap(unsigned year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

unsigned DaysIn(unsigned year, unsigned month) {
  static constexpr unsigned char kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return kDays[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0);
}

}  // namespace

bool TryTextToInt32(std::string_view text, std::int32_t& value) {
  const char* p = text.data();
  const char* end = p + text.size();
  bool negative = p < end && *p == '-';
  p += negative;
  std::size_t digits = static_cast<std::size_t>(end - p);
  if (digits == 0 || digits > 10) return false;
  std::int64_t sum = 0;
  for (; p < end; ++p) {
    unsigned d = DigitOf(*p);
    if (d > 9) return false;
    sum = sum * 10 + d;
  }
  if (negative) sum = -sum;
  if (sum < INT32_MIN || sum > INT32_MAX) return false;
  value = static_cast<std::int32_t>(sum);
  return true;
}

bool TryTextToBcd(std::string_view text, TBcd& value) {
  const char* p = text.data();
  const char* end = p + text.size();
  bool negative = p < end && *p == '-';
  p += negative;
  // Leading zeros of the integer go, one is kept before the point.
  while (end - p > 1 && *p == '0' && DigitOf(p[1]) <= 9) ++p;
  const char* dot =
      static_cast<const char*>(std::memchr(p, '.', static_cast<std::size_t>(end - p)));
  const char* integerEnd = dot ? dot : end;
  const char* fraction = dot ? dot + 1 : end;
  const std::size_t integerDigits = static_cast<std::size_t>(integerEnd - p);
  const std::size_t fractionDigits = static_cast<std::size_t>(end - fraction);
  if (integerDigits == 0 || (dot && fractionDigits == 0) ||
      integerDigits + fractionDigits > kMaxDigits) {
    return false;
  }
  // Two digits a step, packed as they come; `bad` gathers every digit
  // plus 6, which stays below 16 only for digits.
  TBcd out{};
  std::uint8_t* pairs = out.Fraction;
  unsigned bad = 0;
  unsigned any = 0;
  auto pack = [&](unsigned high, unsigned low) {
    bad |= (high + 6) | (low + 6);
    unsigned pair = high << 4 | low;
    *pairs++ = static_cast<std::uint8_t>(pair);
    any |= pair;
  };
  const char* q = p;
  for (; integerEnd - q >= 2; q += 2) pack(DigitOf(q[0]), DigitOf(q[1]));
  const char* r = fraction;
  if (q < integerEnd) {
    // An odd integer digit pairs with the first fraction digit, or with none.
    unsigned low = 0;
    if (r < end) low = DigitOf(*r++);
    pack(DigitOf(*q), low);
  }
  for (; end - r >= 2; r += 2) pack(DigitOf(r[0]), DigitOf(r[1]));
  if (r < end) pack(DigitOf(*r), 0);
  if (bad > 15) return false;
  out.Precision = static_cast<std::uint8_t>(integerDigits + fractionDigits);
  out.SignSpecialPlaces = static_cast<std::uint8_t>(fractionDigits);
  if (negative && any != 0) out.SignSpecialPlaces |= kBcdSignBit;
  value = out;
  return true;
}

bool TryTextToTimeStamp(std::string_view text, TSQLTimeStamp& value) {
  constexpr std::size_t kPlain = 19;  // YYYY-MM-DD HH:MM:SS
  const char* p = text.data();
  if (text.size() < kPlain || p[4] != '-' || p[7] != '-' || p[10] != ' ' || p[13] != ':' ||
      p[16] != ':') {
    return false;
  }
  unsigned century = TwoDigits(p);
  unsigned yearOf = TwoDigits(p + 2);
  unsigned month = TwoDigits(p + 5);
  unsigned day = TwoDigits(p + 8);
  unsigned hour = TwoDigits(p + 11);
  unsigned minute = TwoDigits(p + 14);
  unsigned second = TwoDigits(p + 17);
  if (century > 99 || yearOf > 99 || month - 1 > 11 || hour > 23 || minute > 59 || second > 59) {
    return false;
  }
  unsigned year = century * 100 + yearOf;
  if (year == 0 || day == 0 || day > DaysIn(year, month)) return false;
  unsigned milliseconds = 0;
  if (text.size() > kPlain) {
    // "." and 1 to 6 digits, nothing after them.
    std::size_t digits = text.size() - kPlain - 1;
    if (p[kPlain] != '.' || digits == 0 || digits > 6) return false;
    unsigned scale = 100;
    for (std::size_t i = 0; i < digits; ++i) {
      unsigned d = DigitOf(p[kPlain + 1 + i]);
      if (d > 9) return false;
      milliseconds += d * scale;
      scale /= 10;
    }
  }
  value.Year = static_cast<std::int16_t>(year);
  value.Month = static_cast<std::uint16_t>(month);
  value.Day = static_cast<std::uint16_t>(day);
  value.Hour = static_cast<std::uint16_t>(hour);
  value.Minute = static_cast<std::uint16_t>(minute);
  value.Second = static_cast<std::uint16_t>(second);
  value.Fractions = milliseconds;
  return true;
}

}  // namespace bwk
