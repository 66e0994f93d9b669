#include "hostkit/value_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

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

// Writes `value` in exactly `width` digits, zeros in front, ending at `end`
// (which it returns the start of): the fields of dates and times, written
// millions of times in a large result, without the cost of a format.
char* PutDigits(char* end, std::uint64_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) {
    *--end = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return end;
}

// Appends `value` in at least `width` digits, zeros in front, as "%0*u"
// writes it.
void AppendPadded(std::string& text, std::uint64_t value, std::size_t width) {
  char buf[24];
  const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
  const auto digits = static_cast<std::size_t>(end - buf);
  if (digits < width) text.append(width - digits, '0');
  text.append(buf, digits);
}

// At least four digits, and a "-" before the years before year 0 (1 BC):
// the astronomical year as ISO 8601 writes it.
void AppendYear(std::string& text, std::int64_t year) {
  if (year >= 0 && year <= 9999) {
    char buf[4];
    text.append(PutDigits(buf + 4, static_cast<std::uint64_t>(year), 4), 4);
    return;
  }
  if (year < 0) text += '-';
  AppendPadded(text, static_cast<std::uint64_t>(year < 0 ? -year : year), 4);
}

// "-MM-DD" after a year.
void AppendMonthDay(std::string& text, unsigned month, unsigned day) {
  if (month > 99 || day > 99) {
    text += '-';
    AppendPadded(text, month, 2);
    text += '-';
    AppendPadded(text, day, 2);
    return;
  }
  char buf[6] = {'-', 0, 0, '-', 0, 0};
  PutDigits(buf + 3, month, 2);
  PutDigits(buf + 6, day, 2);
  text.append(buf, sizeof buf);
}

// "HH:MM:SS", and ".mmm" (`ms` % 1000) when `ms` is not 0.
void AppendClock(std::string& text, std::uint64_t hours, unsigned minutes, unsigned seconds,
                 std::uint32_t ms) {
  if (hours > 99 || minutes > 99 || seconds > 99) {
    AppendPadded(text, hours, 2);
    text += ':';
    AppendPadded(text, minutes, 2);
    text += ':';
    AppendPadded(text, seconds, 2);
    if (ms != 0) {
      text += '.';
      AppendPadded(text, ms % 1000, 3);
    }
    return;
  }
  char buf[12] = {0, 0, ':', 0, 0, ':', 0, 0, '.', 0, 0, 0};
  PutDigits(buf + 2, hours, 2);
  PutDigits(buf + 5, minutes, 2);
  PutDigits(buf + 8, seconds, 2);
  PutDigits(buf + 12, ms % 1000, 3);
  text.append(buf, ms == 0 ? 8 : 12);
}

}  // namespace

bool AppendBcdText(std::string& text, const TBcd& bcd) {
  const int precision = bcd.Precision;
  if (precision > kMaxBcdDigits) return false;
  const int places = bcd.SignSpecialPlaces & kBcdPlacesMask;
  // The digits as written: zeros in front when the places reach past the
  // stored digits (at most 64), then the stored ones, two a byte. A nibble
  // after an odd count of digits is no digit.
  char digits[2 * kMaxBcdDigits + 1];
  const int lead = places >= precision ? places + 1 - precision : 0;
  std::memset(digits, '0', static_cast<std::size_t>(lead));
  char* stored = digits + lead;
  bool nonzero = false;
  for (int i = 0; i < precision; i += 2) {
    const std::uint8_t pair = bcd.Fraction[i / 2];
    const int high = pair >> 4;
    const int low = i + 1 < precision ? pair & 0x0F : 0;
    if (high > 9 || low > 9) return false;
    nonzero = nonzero || high != 0 || low != 0;
    stored[i] = static_cast<char>('0' + high);
    stored[i + 1] = static_cast<char>('0' + low);
  }
  const int total = lead + precision;
  const int integerDigits = total - places;
  int firstKept = 0;
  while (firstKept < integerDigits - 1 && digits[firstKept] == '0') ++firstKept;
  if ((bcd.SignSpecialPlaces & kBcdSignBit) && nonzero) text += '-';
  text.append(digits + firstKept, static_cast<std::size_t>(integerDigits - firstKept));
  if (places > 0) {
    text += '.';
    text.append(digits + integerDigits, static_cast<std::size_t>(places));
  }
  return true;
}

void AppendDayNumberText(std::string& text, std::int32_t day) {
  const CivilDate date = CivilFromDays(static_cast<std::int64_t>(day) - kUnixEpochDay);
  AppendYear(text, date.year);
  AppendMonthDay(text, date.month, date.day);
}

void AppendTimeOfDayText(std::string& text, std::int32_t milliseconds) {
  const auto ms = static_cast<std::uint32_t>(milliseconds);
  const std::uint32_t seconds = ms / 1000;
  AppendClock(text, seconds / 3600, seconds / 60 % 60, seconds % 60, ms % 1000);
}

void AppendTimeStampText(std::string& text, const TSQLTimeStamp& ts) {
  AppendYear(text, ts.Year);
  AppendMonthDay(text, ts.Month, ts.Day);
  text += ' ';
  AppendClock(text, ts.Hour, ts.Minute, ts.Second, ts.Fractions);
}

void AppendDoubleText(std::string& text, double value) {
  if (std::isnan(value)) {
    text += "NaN";
  } else if (std::isinf(value)) {
    text += value < 0 ? "-Infinity" : "Infinity";
  } else {
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    text.append(buf, result.ptr);
  }
}

void AppendHexText(std::string& text, std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  const std::size_t start = text.size();
  text.resize(start + 2 + bytes.size() * 2);
  char* out = text.data() + start;
  *out++ = '\\';
  *out++ = 'x';
  for (unsigned char b : bytes) {
    *out++ = kDigits[b >> 4];
    *out++ = kDigits[b & 0x0F];
  }
}

void AppendValueText(std::string& text, const Value& value) {
  switch (value.type) {
    case fldBOOL:
      text += value.integer ? "true" : "false";
      break;
    case fldINT16:
    case fldUINT16:
    case fldINT32:
    case fldUINT32: {
      char buf[24];
      text.append(buf, std::to_chars(buf, buf + sizeof buf, value.integer).ptr);
      break;
    }
    case fldINT64:
    case fldBCD:
      if (!AppendBcdText(text, value.bcd)) text += "<not a valid TBcd>";
      break;
    case fldFLOAT:
      AppendDoubleText(text, value.real);
      break;
    case fldDATETIME:
      AppendTimeStampText(text, value.timeStamp);
      break;
    case fldDATE:
      AppendDayNumberText(text, value.dayOrTime);
      break;
    case fldTIME:
      AppendTimeOfDayText(text, value.dayOrTime);
      break;
    case fldBYTES:
    case fldVARBYTES:
      AppendHexText(text, value.bytes);
      break;
    case fldBLOB:
      // A streamed text or byte column arrives as a BLOB; a large object is
      // only named, as it may be far larger than a screen.
      if (value.subtype == fldstMEMO) {
        text += value.bytes;
      } else if (value.subtype != fldstLARGEOBJECT) {
        AppendHexText(text, value.bytes);
      } else {
        text += "<blob " + std::to_string(value.bytes.size()) + " bytes>";
      }
      break;
    default:
      text += value.bytes;
  }
}

std::optional<std::string> BcdText(const TBcd& bcd) {
  std::string text;
  if (!AppendBcdText(text, bcd)) return std::nullopt;
  return text;
}

std::string DayNumberText(std::int32_t day) {
  std::string text;
  AppendDayNumberText(text, day);
  return text;
}

std::string TimeOfDayText(std::int32_t milliseconds) {
  std::string text;
  AppendTimeOfDayText(text, milliseconds);
  return text;
}

std::string TimeStampText(const TSQLTimeStamp& ts) {
  std::string text;
  AppendTimeStampText(text, ts);
  return text;
}

std::string DoubleText(double value) {
  std::string text;
  AppendDoubleText(text, value);
  return text;
}

std::string HexText(std::string_view bytes) {
  std::string text;
  AppendHexText(text, bytes);
  return text;
}

std::string ValueText(const Value& value) {
  std::string text;
  AppendValueText(text, value);
  return text;
}

}  // namespace bwk::hostkit
