#include "convert/fast_text.h"

#include <bit>
#include <cstring>

#include "convert/datetime_text.h"

namespace bwk {
namespace {

static_assert(std::endian::native == std::endian::little,
              "the eight-byte readers take the first character from the lowest byte");

constexpr int kMaxDigits = 64;
constexpr std::uint8_t kBcdSignBit = 0x80;
constexpr std::uint64_t kEveryByte = 0x0101010101010101;

// The digit a character stands for; 10 to 255 for any other character.
inline unsigned DigitOf(char c) {
  return static_cast<unsigned char>(c - '0');
}

// Eight characters as one word, the first in the lowest byte.
inline std::uint64_t LoadEight(const char* p) {
  std::uint64_t x;
  std::memcpy(&x, p, sizeof x);
  return x;
}

// What eight characters must look like: each byte of the pattern is a
// digit ('D'), any character ('?') or itself.
struct EightLayout {
  std::uint64_t mask = 0;    // the bits compared: a digit's high nibble, all of a fixed byte
  std::uint64_t expect = 0;  // their values: 0x3_ for a digit, the fixed character
  std::uint64_t six = 0;     // 6 in every digit byte
  std::uint64_t high = 0;    // the high nibble of every digit byte
};

constexpr EightLayout Layout(const char (&pattern)[9]) {
  EightLayout l;
  for (int i = 0; i < 8; ++i) {
    const int shift = 8 * i;
    const auto c = static_cast<std::uint64_t>(static_cast<unsigned char>(pattern[i]));
    if (pattern[i] == 'D') {
      l.mask |= std::uint64_t{0xF0} << shift;
      l.expect |= std::uint64_t{0x30} << shift;
      l.six |= std::uint64_t{0x06} << shift;
      l.high |= std::uint64_t{0xF0} << shift;
    } else if (pattern[i] != '?') {
      l.mask |= std::uint64_t{0xFF} << shift;
      l.expect |= c << shift;
    }
  }
  return l;
}

// True when `x` fits `l`. A byte is a digit when its high nibble is 3 and
// adding 6 leaves it 3 (the low nibble is at most 9); no sum carries into
// the next byte once the high nibble is 3.
inline bool Fits(std::uint64_t x, const EightLayout& l) {
  return (((x & l.mask) ^ l.expect) | (((x + l.six) & l.high) ^ (l.expect & l.high))) == 0;
}

constexpr EightLayout kEightDigits = Layout("DDDDDDDD");

// Eight digits packed two a byte, the first digit in the high nibble of the
// lowest byte: the BCD record's order.
inline std::uint32_t PackEight(std::uint64_t x) {
  std::uint64_t v = x & (kEveryByte * 0x0F);
  std::uint64_t w = ((v << 4) | (v >> 8)) & 0x00FF00FF00FF00FF;
  w = (w | (w >> 8)) & 0x0000FFFF0000FFFF;
  return static_cast<std::uint32_t>(w | (w >> 16));
}

// True when the four characters of `x` are digits, checked as Fits does.
inline bool FourDigits(std::uint32_t x) {
  return (((x & 0xF0F0F0F0) ^ 0x30303030) | (((x + 0x06060606) & 0xF0F0F0F0) ^ 0x30303030)) == 0;
}

// Four digits packed as PackEight packs eight.
inline std::uint16_t PackFour(std::uint32_t x) {
  const std::uint32_t v = x & 0x0F0F0F0F;
  const std::uint32_t w = ((v << 4) | (v >> 8)) & 0x00FF00FF;
  return static_cast<std::uint16_t>(w | (w >> 8));
}

// Byte i of the result: 10 times the digit of byte i of `x` plus the digit
// of byte i + 1, once `x` fits a layout with digits there. No byte
// overflows, as every low nibble is at most 15.
inline std::uint64_t DigitPairs(std::uint64_t x) {
  const std::uint64_t v = x & (kEveryByte * 0x0F);
  return v * 10 + (v >> 8);
}

inline unsigned Byte(std::uint64_t x, int i) {
  return static_cast<unsigned char>(x >> (8 * i));
}

// The decimal reader's window: a text of up to sixteen characters.
constexpr std::size_t kWindowBytes = 16;

struct Window {
  std::uint64_t low;   // characters 0 to 7, the first in the lowest byte
  std::uint64_t high;  // characters 8 to 15
};

// The `n` (1 to 16) characters at `p` as a window, every byte after them
// zero. Reads no byte outside the text: overlapping loads from its start and
// from its end.
inline Window LoadWindow(const char* p, std::size_t n) {
  if (n >= 8) {
    return {LoadEight(p), n == 8 ? 0 : LoadEight(p + n - 8) >> (8 * (kWindowBytes - n))};
  }
  if (n >= 4) {
    std::uint32_t first, last;
    std::memcpy(&first, p, sizeof first);
    std::memcpy(&last, p + n - 4, sizeof last);
    return {first | (static_cast<std::uint64_t>(last) << (8 * (n - 4))), 0};
  }
  auto at = [&](std::size_t i) {
    return static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
  };
  return {at(0) | at(n / 2) | at(n - 1), 0};
}

// 0x80 in every byte of `x` that is not a digit, 0 in every digit's byte.
inline std::uint64_t NonDigits(std::uint64_t x) {
  const std::uint64_t t = x ^ (kEveryByte * '0');
  // A digit's byte of t is 0 to 9: its high nibble is zero, and adding 6 to
  // its low nibble leaves it below 16. No sum reaches the next byte.
  const std::uint64_t wrong =
      ((t | ((t & (kEveryByte * 0x0F)) + kEveryByte * 0x06)) & (kEveryByte * 0xF0));
  return (((wrong & (kEveryByte * 0x7F)) + kEveryByte * 0x7F) | wrong) & (kEveryByte * 0x80);
}

// The first byte of a window marked by NonDigits; 16 when none is.
inline std::size_t FirstMarked(std::uint64_t low, std::uint64_t high) {
  return low ? static_cast<std::size_t>(std::countr_zero(low)) / 8
             : 8 + static_cast<std::size_t>(std::countr_zero(high)) / 8;
}

// A mask of the lowest `n` (0 to 7) bytes.
inline std::uint64_t LowBytes(std::size_t n) {
  return (std::uint64_t{1} << (8 * n)) - 1;
}

// Digits from `p` to `end`, with at most one ".", as TryTextToBcd takes
// them: eight, then four, then two digits a step, packed as they come.
[[gnu::noinline]] bool TryLongTextToBcd(const char* p, const char* end, bool negative,
                                        TBcd& value) {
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
  // `bad` goes above 15 at the first character that is not a digit.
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
  auto packEight = [&](const char* from) {
    const std::uint64_t x = LoadEight(from);
    if (!Fits(x, kEightDigits)) bad = 16;
    const std::uint32_t packed = PackEight(x);
    std::memcpy(pairs, &packed, sizeof packed);
    pairs += sizeof packed;
    any |= packed;
  };
  auto packFour = [&](const char* from) {
    std::uint32_t x;
    std::memcpy(&x, from, sizeof x);
    if (!FourDigits(x)) bad = 16;
    const std::uint16_t packed = PackFour(x);
    std::memcpy(pairs, &packed, sizeof packed);
    pairs += sizeof packed;
    any |= packed;
  };
  const char* q = p;
  for (; integerEnd - q >= 8; q += 8) packEight(q);
  if (integerEnd - q >= 4) {
    packFour(q);
    q += 4;
  }
  for (; integerEnd - q >= 2; q += 2) pack(DigitOf(q[0]), DigitOf(q[1]));
  const char* r = fraction;
  if (q < integerEnd) {
    // An odd integer digit pairs with the first fraction digit, or with none.
    unsigned low = 0;
    if (r < end) low = DigitOf(*r++);
    pack(DigitOf(*q), low);
  }
  for (; end - r >= 8; r += 8) packEight(r);
  if (end - r >= 4) {
    packFour(r);
    r += 4;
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

// The `n` (1 to 16) characters at `p`, digits with at most one ".", as
// TryTextToBcd takes them. The whole text is read as a window of two words:
// each byte's digit or not at once, the "." found and taken out with shifts,
// all digits packed in two steps. `kTwoWords` is n > 8; with eight
// characters or fewer the high word is zero and left out.
template <bool kTwoWords>
bool TryWindowToBcd(const char* p, std::size_t n, bool negative, TBcd& value) {
  const Window w = LoadWindow(p, n);
  constexpr std::uint64_t kNoDigits = kEveryByte * 0x80;  // NonDigits of eight zero bytes
  std::uint64_t otherLow = NonDigits(w.low);
  std::uint64_t otherHigh = kTwoWords ? NonDigits(w.high) : kNoDigits;
  const std::size_t point = FirstMarked(otherLow, otherHigh);
  std::uint64_t low = w.low;
  std::uint64_t high = w.high;
  std::size_t places = 0;
  if (point < n) {
    // One ".", with a digit before and after it: the next character that is
    // not a digit is the first byte after the text.
    if (point == 0 || point + 1 == n || p[point] != '.') return false;
    if (point < 8) {
      otherLow &= otherLow - 1;
    } else {
      otherHigh &= otherHigh - 1;
    }
    if (FirstMarked(otherLow, otherHigh) != n) return false;
    if (point < 8) {
      const std::uint64_t keep = LowBytes(point);
      low = (low & keep) | (((low >> 8) | (high << 56)) & ~keep);
      high >>= 8;
    } else {
      const std::uint64_t keep = LowBytes(point - 8);
      high = (high & keep) | ((high >> 8) & ~keep);
    }
    places = n - 1 - point;
  }
  // Bytes after the digits are zero, so they pack as zero digits, as the
  // record wants.
  const std::uint64_t packed =
      PackEight(low) | (kTwoWords ? static_cast<std::uint64_t>(PackEight(high)) << 32 : 0);
  std::memset(&value, 0, sizeof value);
  std::memcpy(value.Fraction, &packed, sizeof packed);
  value.Precision = static_cast<std::uint8_t>(n - (point < n));
  value.SignSpecialPlaces = static_cast<std::uint8_t>(places);
  if (negative && packed != 0) value.SignSpecialPlaces |= kBcdSignBit;
  return true;
}

// Drops the zero integer digit of a value below 1 ("0.25" read as the
// digits 025), as TextToBcd keeps none: the digits move up one nibble.
void DropZeroIntegerDigit(TBcd& value) {
  constexpr std::size_t kPairs = sizeof value.Fraction;
  const std::size_t used = (static_cast<std::size_t>(value.Precision) + 1) / 2;
  for (std::size_t i = 0; i < used; ++i) {
    const std::uint8_t next = i + 1 < kPairs ? value.Fraction[i + 1] : 0;
    value.Fraction[i] = static_cast<std::uint8_t>(value.Fraction[i] << 4 | next >> 4);
  }
  --value.Precision;
}

}  // namespace

bool TryTextToBcd(std::string_view text, TBcd& value) {
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = p < end && *p == '-';
  p += negative;
  // Leading zeros of the integer go, one is kept before the point.
  while (end - p > 1 && *p == '0' && DigitOf(p[1]) <= 9) ++p;
  const auto n = static_cast<std::size_t>(end - p);
  // What is left is "0." and the fraction for a value below 1, whose zero
  // digit goes once the text is taken.
  const bool belowOne = n > 1 && *p == '0';
  bool taken;
  // One compare for both: no character (n - 1 wraps), or more than the window.
  if (n - 1 >= kWindowBytes) {
    taken = n != 0 && TryLongTextToBcd(p, end, negative, value);
  } else {
    taken = n > 8 ? TryWindowToBcd<true>(p, n, negative, value)
                  : TryWindowToBcd<false>(p, n, negative, value);
  }
  if (taken && belowOne) DropZeroIntegerDigit(value);
  return taken;
}

namespace {

// The milliseconds of ".f" to ".ffffff" ending a text at `end` (`digits`
// characters after the "."), cut to whole milliseconds, or -1 when they are
// not that. The last eight characters hold them; shifted down, with "0"s
// above them, they are eight digits whose first three are the milliseconds.
// The text must have at least eight characters before `end`.
inline int FractionMilliseconds(const char* end, std::size_t digits) {
  if (digits == 0 || digits > 6 || *(end - digits - 1) != '.') return -1;
  const std::uint64_t tail = LoadEight(end - 8);
  const std::uint64_t fraction =
      (tail >> (8 * (8 - digits))) | ((kEveryByte * '0') << (8 * digits));
  if (!Fits(fraction, kEightDigits)) return -1;
  return static_cast<int>(Byte(DigitPairs(fraction), 0) * 10 + (Byte(fraction, 2) & 0x0F));
}

constexpr unsigned char kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// A day of a month of a year 1 to 9999, February 29 in leap years only.
inline bool ValidDay(unsigned year, unsigned month, unsigned day) {
  if (day != 0 && day <= kDaysInMonth[month - 1]) return true;
  return month == 2 && day == 29 && IsLeapYear(static_cast<int>(year));
}

}  // namespace

bool TryTextToDayNumber(std::string_view text, std::int32_t& dayNumber) {
  static constexpr EightLayout kDate = Layout("DDDD-DD-");
  constexpr std::size_t kLength = 10;  // YYYY-MM-DD
  if (text.size() != kLength) return false;
  const std::uint64_t date = LoadEight(text.data());
  if (!Fits(date, kDate)) return false;
  const unsigned high = DigitOf(text[8]);
  const unsigned low = DigitOf(text[9]);
  if (high > 9 || low > 9) return false;
  const std::uint64_t pairs = DigitPairs(date);
  const unsigned year = Byte(pairs, 0) * 100 + Byte(pairs, 2);
  const unsigned month = Byte(pairs, 5);
  const unsigned day = high * 10 + low;
  if (year == 0 || month - 1 > 11 || !ValidDay(year, month, day)) return false;
  dayNumber =
      DateToDayNumber(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day));
  return true;
}

bool TryTextToTimeOfDay(std::string_view text, std::int32_t& milliseconds) {
  static constexpr EightLayout kClock = Layout("DD:DD:DD");
  constexpr std::size_t kPlain = 8;             // HH:MM:SS
  constexpr std::size_t kLongest = kPlain + 7;  // and ".ffffff"
  if (text.size() < kPlain || text.size() > kLongest) return false;
  const std::uint64_t clock = LoadEight(text.data());
  if (!Fits(clock, kClock)) return false;
  const std::uint64_t pairs = DigitPairs(clock);
  const unsigned hour = Byte(pairs, 0);
  const unsigned minute = Byte(pairs, 3);
  const unsigned second = Byte(pairs, 6);
  if (hour > 23 || minute > 59 || second > 59) return false;
  int fraction = 0;
  if (text.size() > kPlain) {
    fraction = FractionMilliseconds(text.data() + text.size(), text.size() - kPlain - 1);
    if (fraction < 0) return false;
  }
  milliseconds = static_cast<std::int32_t>(((hour * 60 + minute) * 60 + second) * 1000) + fraction;
  return true;
}

namespace {

// The length of the time zone offset ending a timestamp with time zone's
// text, as the server writes it ("+HH", "-HH:MM", "+HH:MM:SS"), or 0. The
// text has more than 19 characters.
std::size_t OffsetLength(std::string_view text) {
  auto sign = [&](std::size_t n) {
    const char c = text[text.size() - n];
    return c == '+' || c == '-';
  };
  auto digits = [&](std::size_t n) {
    return DigitOf(text[text.size() - n]) <= 9 && DigitOf(text[text.size() - n + 1]) <= 9;
  };
  if (!digits(2)) return 0;
  if (sign(3)) return 3;
  if (text.size() < 25 || text[text.size() - 3] != ':' || !digits(5)) return 0;
  if (sign(6)) return 6;
  if (text.size() < 28 || text[text.size() - 6] != ':' || !digits(8)) return 0;
  return sign(9) ? 9 : 0;
}

}  // namespace

bool TryTextToTimeStamp(std::string_view text, TSQLTimeStamp& value) {
  constexpr std::size_t kPlain = 19;            // YYYY-MM-DD HH:MM:SS
  constexpr std::size_t kLongest = kPlain + 7;  // and ".ffffff"
  // A time zone offset after the seconds is dropped unapplied, as the
  // general reader drops it.
  if (text.size() > kPlain) text.remove_suffix(OffsetLength(text));
  static constexpr EightLayout kDate = Layout("DDDD-DD-");
  static constexpr EightLayout kDayTime = Layout("DD DD:DD");
  static constexpr EightLayout kSeconds = Layout("?????:DD");
  static constexpr unsigned char kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const char* p = text.data();
  if (text.size() < kPlain || text.size() > kLongest) return false;
  const std::uint64_t date = LoadEight(p);          // YYYY-MM-
  const std::uint64_t dayTime = LoadEight(p + 8);   // DD HH:MM
  const std::uint64_t seconds = LoadEight(p + 11);  // HH:MM:SS
  if (!Fits(date, kDate) || !Fits(dayTime, kDayTime) || !Fits(seconds, kSeconds)) return false;
  const std::uint64_t datePairs = DigitPairs(date);
  const std::uint64_t dayTimePairs = DigitPairs(dayTime);
  const unsigned year = Byte(datePairs, 0) * 100 + Byte(datePairs, 2);
  const unsigned month = Byte(datePairs, 5);
  const unsigned day = Byte(dayTimePairs, 0);
  const unsigned hour = Byte(dayTimePairs, 3);
  const unsigned minute = Byte(dayTimePairs, 6);
  const unsigned second = Byte(DigitPairs(seconds), 6);
  if (year == 0 || month - 1 > 11 || hour > 23 || minute > 59 || second > 59) return false;
  if (day == 0 || day > kDays[month - 1]) {
    if (!(month == 2 && day == 29 && IsLeapYear(static_cast<int>(year)))) return false;
  }
  unsigned milliseconds = 0;
  if (text.size() > kPlain) {
    // "." and 1 to 6 digits, nothing after them: the last eight characters
    // hold them; shifted down, with "0"s above them, they are eight digits
    // whose first three are the milliseconds.
    const std::size_t digits = text.size() - kPlain - 1;
    if (p[kPlain] != '.' || digits == 0) return false;
    const std::uint64_t tail = LoadEight(p + text.size() - 8);
    const std::uint64_t fraction =
        (tail >> (8 * (8 - digits))) | ((kEveryByte * '0') << (8 * digits));
    if (!Fits(fraction, kEightDigits)) return false;
    milliseconds = Byte(DigitPairs(fraction), 0) * 10 + (Byte(fraction, 2) & 0x0F);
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
