/*
 * Converts the server's text form of single values into C types, throwing std::runtime_error for
 * text its own checks refuse. Integers, dates, times, booleans and bytea are parsed here, while
 * the other types go to the shared parsers in decimal.h and text_values.h. The date and time
 * functions check length and separators first, because TwoDigits reads two characters without a
 * bounds check.
 */
#include "bench/src/hand_values.h"

#include <charconv>
#include <stdexcept>
#include <string>

#include "bench/src/decimal.h"
#include "bench/src/text_values.h"

namespace bwk::bench::hand {
namespace {

[[noreturn]] void Reject(const char* what, std::string_view text) {
  throw std::runtime_error(std::string("not ") + what + ": '" + std::string(text) + "'");
}

// Two digits at `at`, or -1.
int TwoDigits(std::string_view text, std::size_t at) {
  // A character below '0' wraps to a huge unsigned number, so the single test against 9 catches
  // both sides of the range.
  const unsigned high = static_cast<unsigned char>(text[at]) - '0';
  const unsigned low = static_cast<unsigned char>(text[at + 1]) - '0';
  return high > 9 || low > 9 ? -1 : static_cast<int>(high * 10 + low);
}

// Milliseconds of ".f" to ".ffffff" (cut), 0 for no fraction, -1 for a bad one.
int Milliseconds(std::string_view fraction) {
  if (fraction.empty()) return 0;
  if (fraction[0] != '.' || fraction.size() < 2 || fraction.size() > 7) return -1;
  int ms = 0;
  for (std::size_t i = 1; i < fraction.size(); ++i) {
    const unsigned d = static_cast<unsigned char>(fraction[i]) - '0';
    if (d > 9) return -1;
    // Digits after the third are checked but dropped, not rounded: ".1239" gives 123.
    if (i <= 3) ms = ms * 10 + static_cast<int>(d);
  }
  // Pads a short fraction to three digits: ".5" goes from 5 through 50 to 500.
  for (std::size_t i = fraction.size(); i <= 3; ++i) ms *= 10;
  return ms;
}

}  // namespace

std::int16_t Int16(std::string_view text) {
  std::int16_t value = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  // Both tests are needed: "40000" sets the error as out of range, while "12x" parses as 12 but
  // stops before the end.
  if (error != std::errc() || stop != end) Reject("a 16-bit integer", text);
  return value;
}

std::int32_t Int32(std::string_view text) {
  return ParseInt32(text);
}

TBcd Decimal(std::string_view text) {
  return ParseDecimal(text);
}

double Double(std::string_view text) {
  return ParseDouble(text);
}

std::uint8_t Boolean(std::string_view text) {
  if (text.size() != 1 || (text[0] != 't' && text[0] != 'f')) Reject("a boolean", text);
  return text[0] == 't';
}

TSQLTimeStamp TimeStamp(std::string_view text) {
  // An offset ("+00", "-05:30") follows the seconds or their fraction.
  constexpr std::size_t kWholeSeconds = 19;
  if (text.size() > kWholeSeconds) {
    // The search starts past the seconds, as the date's own hyphens would match otherwise.
    // "2024-01-31 12:30:00+02" is cut at index 19, and the clock time is kept without being
    // shifted by the offset.
    const std::size_t offset = text.find_first_of("+-", kWholeSeconds);
    if (offset != std::string_view::npos) text = text.substr(0, offset);
  }
  return ParseTimeStamp(text);
}

std::int32_t DayNumber(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') Reject("a date", text);
  const int c = TwoDigits(text, 0), y = TwoDigits(text, 2), m = TwoDigits(text, 5),
            d = TwoDigits(text, 8);
  if (c < 0 || y < 0 || m < 1 || m > 12 || d < 1 || d > 31 || c * 100 + y == 0)
    Reject("a date", text);
  // Days from the civil date, counted from March so that a leap day ends
  // its year (valid for years 1 to 9999).
  const int year = c * 100 + y - (m <= 2);
  // An era is 400 years, or 146097 days, after which the Gregorian calendar repeats. For
  // 0001-01-01 the March-based year is 0, so era and yearOfEra are 0, dayOfYear is 306, and 306 -
  // 305 gives day 1.
  const int era = year / 400;
  const int yearOfEra = year - era * 400;
  // March to July have 153 days, and the month lengths then repeat, so the integer division yields
  // the days before each month: 0 for March, 31 for April.
  const int dayOfYear = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 305;  // 0001-01-01 is day 1
}

std::int32_t TimeOfDay(std::string_view text) {
  if (text.size() < 8 || text[2] != ':' || text[5] != ':') Reject("a time", text);
  const int h = TwoDigits(text, 0), m = TwoDigits(text, 3), s = TwoDigits(text, 6);
  const int ms = Milliseconds(text.substr(8));
  if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59 || ms < 0) Reject("a time", text);
  // "12:30:15.25" gives 45015 seconds, then 45015250 milliseconds.
  return ((h * 60 + m) * 60 + s) * 1000 + ms;
}

void Text(char* out, std::size_t capacity, std::string_view text) {
  CopyText(out, capacity, text);
}

// Returns the number of bytes written: "\x0aff" gives 2, and a bare "\x" gives 0. The size is
// checked against capacity before anything is written, but a bad digit throws after earlier bytes
// are already in out.
std::size_t Bytes(std::uint8_t* out, std::size_t capacity, std::string_view text) {
  if (text.size() < 2 || text[0] != '\\' || text[1] != 'x' || text.size() % 2) {
    Reject("a bytea in hex", text);
  }
  const std::size_t n = (text.size() - 2) / 2;
  if (n > capacity) Reject("a bytea that fits its buffer", text);
  auto nibble = [&](char c) -> unsigned {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    // Uppercase digits end here too, as the server writes bytea hex in lowercase.
    Reject("a bytea in hex", text);
  };
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = static_cast<std::uint8_t>(nibble(text[2 + 2 * i]) << 4 | nibble(text[3 + 2 * i]));
  }
  return n;
}

}  // namespace bwk::bench::hand
