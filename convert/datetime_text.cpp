#include "convert/datetime_text.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>

namespace bwk {
namespace {

constexpr int kMaxFractionDigits = 6;

// Splits `text` at every `delimiter` as SplitText does, without allocating:
// the first `n` pieces go to `out`, and the number of all pieces is returned.
std::size_t SplitView(std::string_view text, char delimiter, std::string_view* out, std::size_t n) {
  std::size_t count = 0;
  for (std::size_t start = 0;; ++count) {
    std::size_t end = text.find(delimiter, start);
    if (count < n) {
      out[count] = text.substr(start, end == std::string_view::npos ? end : end - start);
    }
    if (end == std::string_view::npos) return count + 1;
    start = end + 1;
  }
}

// A date or time field: decimal digits only, no sign.
std::optional<int> ReadField(std::string_view text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The milliseconds of a seconds fraction of one to six digits, cut (not
// rounded) to whole milliseconds.
std::optional<int> ReadMilliseconds(std::string_view digits) {
  if (digits.empty() || digits.size() > kMaxFractionDigits || !ReadField(digits)) {
    return std::nullopt;
  }
  int ms = 0;
  for (std::size_t i = 0; i < 3; ++i) ms = ms * 10 + (i < digits.size() ? digits[i] - '0' : 0);
  return ms;
}

// Year, month and day from "yyyy-mm-dd"; pieces after the day are ignored.
bool ReadDatePart(std::string_view text, DateTimeValue& value) {
  std::string_view pieces[3];
  if (SplitView(text, '-', pieces, 3) < 3) return false;
  auto year = ReadField(pieces[0]);
  auto month = ReadField(pieces[1]);
  auto day = ReadField(pieces[2]);
  if (!year || !month || !day) return false;
  value.year = *year;
  value.month = *month;
  value.day = *day;
  value.hasDate = true;
  return true;
}

// Hour, minute, second and milliseconds from "hh:mm:ss[.ffffff][offset]".
// The offset, whichever its sign, is dropped unapplied.
bool ReadTimePart(std::string_view text, DateTimeValue& value) {
  std::string_view clock = text.substr(0, text.find('-'));
  clock = clock.substr(0, clock.find('+'));
  std::string_view pieces[3];
  if (SplitView(clock, ':', pieces, 3) < 3) return false;
  std::string_view seconds[2];
  std::size_t secondPieces = SplitView(pieces[2], '.', seconds, 2);
  if (secondPieces > 2) return false;
  auto hour = ReadField(pieces[0]);
  auto minute = ReadField(pieces[1]);
  auto second = ReadField(seconds[0]);
  auto millisecond = secondPieces == 2 ? ReadMilliseconds(seconds[1]) : std::optional<int>(0);
  if (!hour || !minute || !second || !millisecond) return false;
  value.hour = *hour;
  value.minute = *minute;
  value.second = *second;
  value.millisecond = *millisecond;
  return true;
}

bool IsValid(const DateTimeValue& value) {
  return value.year >= 1 && value.year <= 9999 && value.month >= 1 && value.month <= 12 &&
         value.day >= 1 && value.day <= DaysInMonth(value.year, value.month) && value.hour >= 0 &&
         value.hour <= 23 && value.minute >= 0 && value.minute <= 59 && value.second >= 0 &&
         value.second <= 59;
}

// Digits at [pos, pos + n) of `text` as a number, or -1.
int Digits(std::string_view text, std::size_t pos, std::size_t n) {
  int v = 0;
  for (std::size_t i = pos; i < pos + n; ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

// The form the server prints a timestamp in, "yyyy-mm-dd hh:mm:ss" with an
// optional fraction of one to six digits, read in one pass. Any other text
// is left to the general reader. Gives the same result as it.
bool ReadPlainTimestamp(std::string_view text, DateTimeValue& value) {
  constexpr std::size_t kLength = 19;  // "yyyy-mm-dd hh:mm:ss"
  if (text.size() < kLength || text[4] != '-' || text[7] != '-' || text[10] != ' ' ||
      text[13] != ':' || text[16] != ':') {
    return false;
  }
  int fields[] = {Digits(text, 0, 4),  Digits(text, 5, 2),  Digits(text, 8, 2),
                  Digits(text, 11, 2), Digits(text, 14, 2), Digits(text, 17, 2)};
  if (std::any_of(std::begin(fields), std::end(fields), [](int f) { return f < 0; })) {
    return false;
  }
  int ms = 0;
  if (text.size() > kLength) {
    std::size_t digits = text.size() - kLength - 1;
    if (text[kLength] != '.' || digits < 1 || digits > kMaxFractionDigits ||
        Digits(text, kLength + 1, digits) < 0) {
      return false;
    }
    ms = Digits(text, kLength + 1, std::min<std::size_t>(digits, 3));
    for (std::size_t d = digits; d < 3; ++d) ms *= 10;
  }
  DateTimeValue result;
  result.year = fields[0];
  result.month = fields[1];
  result.day = fields[2];
  result.hour = fields[3];
  result.minute = fields[4];
  result.second = fields[5];
  result.millisecond = ms;
  result.hasDate = true;
  if (!IsValid(result)) return false;
  value = result;
  return true;
}

}  // namespace

bool TextToDateTime(std::string_view text, DateTimeValue& value) {
  // The text ends at a zero byte, as the server's texts do.
  text = text.substr(0, text.find('\0'));
  if (ReadPlainTimestamp(text, value)) return true;
  std::string_view pieces[2];
  std::size_t count = SplitView(text, ' ', pieces, 2);
  std::optional<std::string_view> date_part;
  std::optional<std::string_view> time_part;
  if (count == 1) {
    if (pieces[0].find(':') != std::string_view::npos) {
      time_part = pieces[0];
    } else if (pieces[0].find('-') != std::string_view::npos) {
      date_part = pieces[0];
    }
  } else if (count == 2) {
    date_part = pieces[0];
    time_part = pieces[1];
  }
  if (!date_part && !time_part) return false;

  DateTimeValue result;
  if (date_part && !ReadDatePart(*date_part, result)) return false;
  if (time_part && !ReadTimePart(*time_part, result)) return false;
  if (!IsValid(result)) return false;
  value = result;
  return true;
}

bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

std::int32_t DateToDayNumber(int year, int month, int day) {
  int day_of_year = day;
  for (int m = 1; m < month; ++m) day_of_year += DaysInMonth(year, m);
  int past_years = year - 1;
  return past_years * 365 + past_years / 4 - past_years / 100 + past_years / 400 + day_of_year;
}

std::int32_t TimeOfDayMilliseconds(const DateTimeValue& value) {
  return ((value.hour * 60 + value.minute) * 60 + value.second) * 1000 + value.millisecond;
}

TSQLTimeStamp ToTimeStamp(const DateTimeValue& value) {
  TSQLTimeStamp stamp{};
  stamp.Year = static_cast<std::int16_t>(value.year);
  stamp.Month = static_cast<std::uint16_t>(value.month);
  stamp.Day = static_cast<std::uint16_t>(value.day);
  stamp.Hour = static_cast<std::uint16_t>(value.hour);
  stamp.Minute = static_cast<std::uint16_t>(value.minute);
  stamp.Second = static_cast<std::uint16_t>(value.second);
  stamp.Fractions = static_cast<std::uint32_t>(value.millisecond);
  return stamp;
}

bool TextToTimeStamp(std::string_view text, TSQLTimeStamp& stamp) {
  DateTimeValue value;
  if (!TextToDateTime(text, value)) return false;
  stamp = ToTimeStamp(value);
  return true;
}

bool TextToTimeOfDay(std::string_view text, std::int32_t& milliseconds) {
  DateTimeValue value;
  if (!TextToDateTime(text, value)) return false;
  milliseconds = TimeOfDayMilliseconds(value);
  return true;
}

bool TextToDayNumber(std::string_view text, std::int32_t& day_number) {
  DateTimeValue value;
  if (!TextToDateTime(text, value)) return false;
  day_number = DateToDayNumber(value.year, value.month, value.day);
  return true;
}

bool DayNumberToText(std::int32_t day_number, std::string& text) {
  if (day_number < 1 || day_number > DateToDayNumber(9999, 12, 31)) return false;
  // 400 years have 146097 days: that gives the year within one, then the
  // first days of the years and of the months place the date.
  int year = static_cast<int>(static_cast<std::int64_t>(day_number - 1) * 400 / 146097) + 1;
  while (year < 9999 && DateToDayNumber(year + 1, 1, 1) <= day_number) ++year;
  while (DateToDayNumber(year, 1, 1) > day_number) --year;
  std::int32_t days = day_number - DateToDayNumber(year, 1, 1);
  int month = 1;
  while (days >= DaysInMonth(year, month)) days -= DaysInMonth(year, month++);
  char buffer[48];  // room for any int, so that no compiler sees a cut
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, days + 1);
  text = buffer;
  return true;
}

bool TimeOfDayToText(std::int32_t milliseconds, std::string& text) {
  if (milliseconds < 0 || milliseconds >= 24 * 60 * 60 * 1000) return false;
  int seconds = milliseconds / 1000;
  char buffer[48];
  int n = std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                        seconds % 60);
  if (milliseconds % 1000)
    std::snprintf(buffer + n, sizeof buffer - n, ".%03d", milliseconds % 1000);
  text = buffer;
  return true;
}

bool TimeStampToText(const TSQLTimeStamp& stamp, std::string& text) {
  DateTimeValue value;
  value.year = stamp.Year;
  value.month = stamp.Month;
  value.day = stamp.Day;
  value.hour = stamp.Hour;
  value.minute = stamp.Minute;
  value.second = stamp.Second;
  if (!IsValid(value) || stamp.Fractions >= 1000) return false;
  char buffer[96];
  int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", value.year,
                        value.month, value.day, value.hour, value.minute, value.second);
  if (stamp.Fractions) {
    std::snprintf(buffer + n, sizeof buffer - n, ".%03u", static_cast<unsigned>(stamp.Fractions));
  }
  text = buffer;
  return true;
}

}  // namespace bwk
