/*
 * Turns column values into text, one function per kind of value. Day numbers go through
 * CivilFromDays while timestamps bring their fields ready, and both write the year with YearText.
 * Times of day and timestamps share Milliseconds, which leaves out a zero fraction.
 */
#include "tools/dbxsql/value_text.h"

#include <charconv>
#include <cstdio>

namespace bwk::dbxsql {
namespace {

// Day number of 1970-01-01 when 0001-01-01 is day 1.
constexpr std::int64_t kUnixEpochDay = 719163;

struct CivilDate {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

// Proleptic Gregorian date of a count of days since 1970-01-01.
CivilDate CivilFromDays(std::int64_t z) {
  // Counts from 0000-03-01, so that a leap day ends its year. Day 0 becomes 719468: era 4, yoe
  // 369, doy 306, mp 10, giving 1 January, and the (m <= 2) step lifts 1969 to 1970.
  z += 719468;
  // Rounds down for negative z, keeping doe within 0 to 146096.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

// At least four digits, and a "-" before the years before year 0 (1 BC):
// the astronomical year as ISO 8601 writes it.
std::string YearText(std::int64_t year) {
  char buf[24];
  // The sign is written apart so that the padding covers the digits alone: -44 gives "-0044".
  std::snprintf(buf, sizeof buf, "%s%04lld", year < 0 ? "-" : "",
                static_cast<long long>(year < 0 ? -year : year));
  return buf;
}

std::string Milliseconds(std::uint32_t ms) {
  if (ms == 0) return "";
  char buf[8];
  std::snprintf(buf, sizeof buf, ".%03u", ms % 1000);
  return buf;
}

}  // namespace

std::string BcdText(const TBcd& bcd) {
  const int places = bcd.SignSpecialPlaces & 0x3F;
  const int precision = bcd.Precision <= 64 ? bcd.Precision : 64;
  std::string digits;
  for (int i = 0; i < precision; ++i) {
    // The high nibble comes first: byte 0x12 gives "12".
    const int nibble = (bcd.Fraction[i / 2] >> (i % 2 ? 0 : 4)) & 0x0F;
    digits += static_cast<char>('0' + nibble);
  }
  if (places > 0) {
    if (static_cast<int>(digits.size()) <= places) {
      // Digit "5" with 2 places becomes "005", then "0.05".
      digits.insert(0, places + 1 - digits.size(), '0');
    }
    digits.insert(digits.size() - places, ".");
  }
  if (digits.empty()) digits = "0";
  return (bcd.SignSpecialPlaces & 0x80 ? "-" : "") + digits;
}

std::string DayNumberText(std::int32_t day) {
  const CivilDate date = CivilFromDays(static_cast<std::int64_t>(day) - kUnixEpochDay);
  char buf[32];
  std::snprintf(buf, sizeof buf, "-%02u-%02u", date.month, date.day);
  return YearText(date.year) + buf;
}

std::string TimeOfDayText(std::int32_t milliseconds) {
  const std::uint32_t ms = static_cast<std::uint32_t>(milliseconds);
  // For example, 3723045 gives 3723 seconds and "01:02:03.045".
  const std::uint32_t seconds = ms / 1000;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return buf + Milliseconds(ms % 1000);
}

std::string TimeStampText(const TSQLTimeStamp& ts) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "-%02u-%02u %02u:%02u:%02u", ts.Month, ts.Day, ts.Hour, ts.Minute,
                ts.Second);
  return YearText(ts.Year) + buf + Milliseconds(ts.Fractions);
}

std::string DoubleText(double value) {
  char buf[64];
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  // to_chars writes no terminating null, so the length comes from result.ptr.
  return std::string(buf, result.ptr);
}

std::string HexText(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text = "\\x";
  text.reserve(2 + bytes.size() * 2);
  // Unsigned, so that bytes from 0x80 up cannot give a negative index.
  for (unsigned char b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 0x0F];
  }
  return text;
}

}  // namespace bwk::dbxsql
