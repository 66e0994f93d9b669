#include "hostkit/value_text.h"

#include <charconv>
#include <cmath>

namespace bwk::hostkit {
namespace {

constexpr int kMaxBcdDigits = 64;
constexpr std::uint8_t kBcdSignBit = 0x80;
constexpr std::uint8_t kBcdPlacesMask = 0x3F;

// Day number of 1970-01-01 when 0001-01-01 is day 1.
constexpr std::int64_t kUnixEpochDay = 719163;

struct CivilDate {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

// Proleptic Gregorian date of a count of days since 1970-01-01.
CivilDate CivilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

// Appends `value` in at least `width` digits, zeros in front: as "%0*u"
// writes it, without the cost of a format (a value is read millions of
// times in a large result).
void AppendPadded(std::string& text, std::uint64_t value, std::size_t width) {
  if (width == 2 && value < 100) {
    const char digits[2] = {static_cast<char>('0' + value / 10),
                            static_cast<char>('0' + value % 10)};
    text.append(digits, 2);
    return;
  }
  char buf[24];
  const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
  const auto digits = static_cast<std::size_t>(end - buf);
  if (digits < width) text.append(width - digits, '0');
  text.append(buf, digits);
}

// At least four digits, and a "-" before the years before year 0 (1 BC):
// the astronomical year as ISO 8601 writes it.
void AppendYear(std::string& text, std::int64_t year) {
  if (year < 0) text += '-';
  AppendPadded(text, static_cast<std::uint64_t>(year < 0 ? -year : year), 4);
}

void AppendMilliseconds(std::string& text, std::uint32_t ms) {
  if (ms == 0) return;
  text += '.';
  AppendPadded(text, ms % 1000, 3);
}

// "-MM-DD" after a year.
void AppendMonthDay(std::string& text, unsigned month, unsigned day) {
  text += '-';
  AppendPadded(text, month, 2);
  text += '-';
  AppendPadded(text, day, 2);
}

// "HH:MM:SS".
void AppendClock(std::string& text, unsigned hours, unsigned minutes, unsigned seconds) {
  AppendPadded(text, hours, 2);
  text += ':';
  AppendPadded(text, minutes, 2);
  text += ':';
  AppendPadded(text, seconds, 2);
}

}  // namespace

std::optional<std::string> BcdText(const TBcd& bcd) {
  if (bcd.Precision > kMaxBcdDigits) return std::nullopt;
  const int places = bcd.SignSpecialPlaces & kBcdPlacesMask;
  // The stored digits, with zeros in front when the places reach past them.
  std::string digits(places >= bcd.Precision ? places + 1 - bcd.Precision : 0, '0');
  bool nonzero = false;
  for (int i = 0; i < bcd.Precision; ++i) {
    const std::uint8_t pair = bcd.Fraction[i / 2];
    const int digit = i % 2 == 0 ? pair >> 4 : pair & 0x0F;
    if (digit > 9) return std::nullopt;
    nonzero = nonzero || digit != 0;
    digits += static_cast<char>('0' + digit);
  }
  const std::size_t integerDigits = digits.size() - places;
  const std::size_t firstKept = std::min(digits.find_first_not_of('0'), integerDigits - 1);
  std::string text = (bcd.SignSpecialPlaces & kBcdSignBit) && nonzero ? "-" : "";
  text.append(digits, firstKept, integerDigits - firstKept);
  if (places > 0) text += "." + digits.substr(integerDigits);
  return text;
}

std::string DayNumberText(std::int32_t day) {
  const CivilDate date = CivilFromDays(static_cast<std::int64_t>(day) - kUnixEpochDay);
  std::string text;
  AppendYear(text, date.year);
  AppendMonthDay(text, date.month, date.day);
  return text;
}

std::string TimeOfDayText(std::int32_t milliseconds) {
  const auto ms = static_cast<std::uint32_t>(milliseconds);
  const std::uint32_t seconds = ms / 1000;
  std::string text;
  AppendClock(text, seconds / 3600, seconds / 60 % 60, seconds % 60);
  AppendMilliseconds(text, ms % 1000);
  return text;
}

std::string TimeStampText(const TSQLTimeStamp& ts) {
  std::string text;
  text.reserve(32);
  AppendYear(text, ts.Year);
  AppendMonthDay(text, ts.Month, ts.Day);
  text += ' ';
  AppendClock(text, ts.Hour, ts.Minute, ts.Second);
  AppendMilliseconds(text, ts.Fractions);
  return text;
}

std::string DoubleText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  char buf[64];
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, result.ptr);
}

std::string HexText(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text = "\\x";
  text.reserve(2 + bytes.size() * 2);
  for (unsigned char b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 0x0F];
  }
  return text;
}

std::string ValueText(const Value& value) {
  switch (value.type) {
    case fldBOOL:
      return value.integer ? "true" : "false";
    case fldINT16:
    case fldUINT16:
    case fldINT32:
    case fldUINT32:
      return std::to_string(value.integer);
    case fldINT64:
    case fldBCD:
      return BcdText(value.bcd).value_or("<not a valid TBcd>");
    case fldFLOAT:
      return DoubleText(value.real);
    case fldDATETIME:
      return TimeStampText(value.timeStamp);
    case fldDATE:
      return DayNumberText(value.dayOrTime);
    case fldTIME:
      return TimeOfDayText(value.dayOrTime);
    case fldBYTES:
    case fldVARBYTES:
      return HexText(value.bytes);
    case fldBLOB:
      // A streamed text or byte column arrives as a BLOB; a large object is
      // only named, as it may be far larger than a screen.
      if (value.subtype == fldstMEMO) return std::string(value.bytes);
      if (value.subtype != fldstLARGEOBJECT) return HexText(value.bytes);
      return "<blob " + std::to_string(value.bytes.size()) + " bytes>";
    default:
      return std::string(value.bytes);
  }
}

}  // namespace bwk::hostkit
