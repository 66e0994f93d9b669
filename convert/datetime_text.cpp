#include "convert/datetime_text.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>

namespace bwk {
namespace {

constexpr int kMaxFractionDigits = 6;

// Splits `text` at every `delimiter`, without allocating: empty pieces count
// (two delimiters side by side, or one at either end), the first `n` pieces
// go to `out`, and the number of all pieces is returned, one more than the
// delimiters.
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

// Year, month and day from a date in any of the server's date styles:
// "yyyy-mm-dd" (ISO), "mm/dd/yyyy" or "dd/mm/yyyy" (SQL), "dd.mm.yyyy"
// (German), "mm-dd-yyyy" or "dd-mm-yyyy" (Postgres). The year comes last,
// with four digits or more, after two fields of two digits each, in every
// style but ISO; the order of day and month there is `order`, the one the
// server's DateStyle says (German is always day first). The year as
// written: one or more digits, never 0.
bool ReadDatePart(std::string_view text, DateOrder order, DateTimeValue& value) {
  const char delimiter = text.find('/') != std::string_view::npos   ? '/'
                         : text.find('.') != std::string_view::npos ? '.'
                                                                    : '-';
  std::string_view pieces[3];
  if (SplitView(text, delimiter, pieces, 3) != 3) return false;
  std::optional<int> year, month, day;
  const bool yearLast = pieces[0].size() == 2 && pieces[1].size() == 2 && pieces[2].size() >= 4;
  if (delimiter == '-' && !yearLast) {
    year = ReadField(pieces[0]);
    month = ReadField(pieces[1]);
    day = ReadField(pieces[2]);
  } else {
    if (!yearLast) return false;
    const bool dayFirst = delimiter == '.' || order == DateOrder::kDayFirst;
    day = ReadField(pieces[dayFirst ? 0 : 1]);
    month = ReadField(pieces[dayFirst ? 1 : 0]);
    year = ReadField(pieces[2]);
  }
  if (!year || !month || !day || *year < 1) return false;
  value.year = *year;
  value.month = *month;
  value.day = *day;
  value.hasDate = true;
  return true;
}

// The number (1 to 12) of a month's English abbreviation, or 0.
int MonthNumber(std::string_view name) {
  static constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int m = 0; m < 12; ++m) {
    if (name == kMonths[m]) return m + 1;
  }
  return 0;
}

bool IsDayName(std::string_view name) {
  for (std::string_view day : {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}) {
    if (name == day) return true;
  }
  return false;
}

// A time-zone abbreviation as the SQL, German and Postgres styles print it
// after the time ("CEST", "UTC", "+0530", "-03"): dropped unapplied, as an
// offset is.
bool IsZoneName(std::string_view name) {
  if (name.empty() || name.size() > 10) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == ':';
  });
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

bool IsValidDate(const DateTimeValue& value) {
  return value.month >= 1 && value.month <= 12 && value.day >= 1 &&
         value.day <= DaysInMonth(value.year, value.month);
}

// 00:00:00 to 23:59:59, and 24:00:00 for the end of the day.
bool IsValidTime(const DateTimeValue& value) {
  if (value.hour == 24) return value.minute == 0 && value.second == 0 && value.millisecond == 0;
  return value.hour >= 0 && value.hour <= 23 && value.minute >= 0 && value.minute <= 59 &&
         value.second >= 0 && value.second <= 59;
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

// The form the server prints most timestamps in, "yyyy-mm-dd hh:mm:ss" with
// an optional fraction of one to six digits, read in one pass. Any other
// text (BC, five-digit years, offsets, ...) is left to the general reader.
// Gives the same result as it.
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
  if (result.year < 1 || !IsValidDate(result) || !IsValidTime(result)) return false;
  value = result;
  return true;
}

bool IsEraBC(std::string_view piece) {
  return piece == "BC";
}

// The Postgres style's timestamp, "Sat May 17 12:30:45.25 2003" or, with the
// day first, "Sat 17 May 12:30:45.25 2003", and a zone name after the year
// for a timestamp with time zone. The month is written as a name, so the
// text itself says which field is the day.
bool ReadPostgresTimestamp(const std::string_view* pieces, std::size_t count,
                           DateTimeValue& value) {
  if ((count != 5 && count != 6) || !IsDayName(pieces[0])) return false;
  if (count == 6 && !IsZoneName(pieces[5])) return false;
  const int monthFirst = MonthNumber(pieces[1]);
  const int monthSecond = MonthNumber(pieces[2]);
  const std::string_view dayText = monthFirst ? pieces[2] : pieces[1];
  if ((monthFirst == 0) == (monthSecond == 0) || dayText.size() != 2 || pieces[4].size() < 4 ||
      pieces[3].find_first_of("+-") != std::string_view::npos) {
    return false;
  }
  const int day = ReadField(dayText).value_or(-1);
  const int year = ReadField(pieces[4]).value_or(-1);
  if (day < 0 || year < 1 || !ReadTimePart(pieces[3], value)) return false;
  value.year = year;
  value.month = monthFirst ? monthFirst : monthSecond;
  value.day = day;
  value.hasDate = true;
  return true;
}

}  // namespace

DateTimeFault ReadDateTime(std::string_view text, DateTimeValue& value, DateOrder order) {
  // The text ends at a zero byte, as the server's texts do.
  text = text.substr(0, text.find('\0'));
  if (ReadPlainTimestamp(text, value)) return DateTimeFault::kNone;
  if (text == "infinity" || text == "-infinity") return DateTimeFault::kInfinite;
  constexpr std::size_t kMostPieces = 7;
  std::string_view pieces[kMostPieces];
  std::size_t count = SplitView(text, ' ', pieces, kMostPieces);
  if (count > kMostPieces) return DateTimeFault::kNotRecognised;
  const bool bc = count >= 2 && IsEraBC(pieces[count - 1]);
  if (bc) --count;

  DateTimeValue result;
  if (count >= 5) {
    if (!ReadPostgresTimestamp(pieces, count, result)) return DateTimeFault::kNotRecognised;
  } else {
    std::optional<std::string_view> date_part;
    std::optional<std::string_view> time_part;
    if (count == 1) {
      if (pieces[0].find(':') != std::string_view::npos) {
        time_part = pieces[0];
      } else if (pieces[0].find_first_of("-/.") != std::string_view::npos) {
        date_part = pieces[0];
      }
    } else if (count == 2 || count == 3) {
      date_part = pieces[0];
      time_part = pieces[1];
      // Only the SQL and German styles write a zone name apart from the
      // time; ISO appends the offset to it.
      if (count == 3 &&
          (pieces[0].find_first_of("/.") == std::string_view::npos ||
           pieces[1].find_first_of("+-") != std::string_view::npos || !IsZoneName(pieces[2]))) {
        return DateTimeFault::kNotRecognised;
      }
    }
    // An era mark belongs to a date.
    if (!date_part && (bc || !time_part)) return DateTimeFault::kNotRecognised;
    if (date_part && !ReadDatePart(*date_part, order, result)) {
      return DateTimeFault::kNotRecognised;
    }
    if (time_part && !ReadTimePart(*time_part, result)) return DateTimeFault::kNotRecognised;
  }
  if (bc) result.year = 1 - result.year;
  if (!IsValidDate(result) || !IsValidTime(result)) return DateTimeFault::kNotRecognised;
  if (result.year < kMinYear || result.year > kMaxYear) return DateTimeFault::kYearOutOfRange;
  value = result;
  return DateTimeFault::kNone;
}

DateOrder DateOrderOf(std::string_view dateStyle) {
  return dateStyle.find("DMY") != std::string_view::npos ? DateOrder::kDayFirst
                                                         : DateOrder::kMonthFirst;
}

bool TextToDateTime(std::string_view text, DateTimeValue& value, DateOrder order) {
  return ReadDateTime(text, value, order) == DateTimeFault::kNone;
}

bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

std::int32_t DateToDayNumber(int year, int month, int day) {
  // Days since 1970-01-01 by whole 400-year eras, each of 146097 days,
  // counted from March so that a leap day ends its year.
  constexpr std::int64_t kDayNumberOf1970 = 719163;
  constexpr std::int64_t kDaysFromMarch0000To1970 = 719468;
  const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t year_of_era = y - era * 400;
  const std::int64_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return static_cast<std::int32_t>(era * 146097 + day_of_era - kDaysFromMarch0000To1970 +
                                   kDayNumberOf1970);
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

DateTimeFault TextToTimeStamp(std::string_view text, TSQLTimeStamp& stamp, DateOrder order) {
  DateTimeValue value;
  DateTimeFault fault = ReadDateTime(text, value, order);
  if (fault == DateTimeFault::kNone && value.hour == 24) fault = DateTimeFault::kEndOfDay;
  if (fault == DateTimeFault::kNone) stamp = ToTimeStamp(value);
  return fault;
}

DateTimeFault TextToTimeOfDay(std::string_view text, std::int32_t& milliseconds, DateOrder order) {
  DateTimeValue value;
  DateTimeFault fault = ReadDateTime(text, value, order);
  if (fault == DateTimeFault::kNone) milliseconds = TimeOfDayMilliseconds(value);
  return fault;
}

DateTimeFault TextToDayNumber(std::string_view text, std::int32_t& day_number, DateOrder order) {
  DateTimeValue value;
  DateTimeFault fault = ReadDateTime(text, value, order);
  if (fault == DateTimeFault::kNone) {
    day_number = DateToDayNumber(value.year, value.month, value.day);
  }
  return fault;
}

namespace {

// "YYYY-MM-DD" as the server prints a date of astronomical year `year`: the
// year of the era, and `bc` set for years before 1 (1 BC is year 0).
void AppendDate(std::string& text, int year, int month, int day, bool& bc) {
  bc = year <= 0;
  char buffer[48];  // room for any int, so that no compiler sees a cut
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", bc ? 1 - year : year, month, day);
  text += buffer;
}

void AppendTime(std::string& text, int hour, int minute, int second, int millisecond) {
  char buffer[64];
  int n = std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", hour, minute, second);
  if (millisecond) std::snprintf(buffer + n, sizeof buffer - n, ".%03d", millisecond);
  text += buffer;
}

// a / b rounded down, for b > 0.
std::int64_t FloorDivide(std::int64_t a, std::int64_t b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

}  // namespace

bool DayNumberToText(std::int32_t day_number, std::string& text) {
  if (day_number < DateToDayNumber(kMinYear, 1, 1) ||
      day_number > DateToDayNumber(kMaxYear, 12, 31)) {
    return false;
  }
  // 400 years have 146097 days: that gives the year within one, then the
  // first days of the years and of the months place the date.
  int year =
      static_cast<int>(FloorDivide(static_cast<std::int64_t>(day_number - 1) * 400, 146097)) + 1;
  while (year < kMaxYear && DateToDayNumber(year + 1, 1, 1) <= day_number) ++year;
  while (year > kMinYear && DateToDayNumber(year, 1, 1) > day_number) --year;
  std::int32_t days = day_number - DateToDayNumber(year, 1, 1);
  int month = 1;
  while (days >= DaysInMonth(year, month)) days -= DaysInMonth(year, month++);
  std::string out;
  bool bc = false;
  AppendDate(out, year, month, days + 1, bc);
  if (bc) out += " BC";
  text = std::move(out);
  return true;
}

bool TimeOfDayToText(std::int32_t milliseconds, std::string& text) {
  // 86,400,000 is the end of a day, which the server writes 24:00:00.
  if (milliseconds < 0 || milliseconds > 24 * 60 * 60 * 1000) return false;
  int seconds = milliseconds / 1000;
  std::string out;
  AppendTime(out, seconds / 3600, seconds / 60 % 60, seconds % 60, milliseconds % 1000);
  text = std::move(out);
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
  if (!IsValidDate(value) || value.hour > 23 || !IsValidTime(value) || stamp.Fractions >= 1000) {
    return false;
  }
  std::string out;
  bool bc = false;
  AppendDate(out, value.year, value.month, value.day, bc);
  out += ' ';
  AppendTime(out, value.hour, value.minute, value.second, static_cast<int>(stamp.Fractions));
  if (bc) out += " BC";
  text = std::move(out);
  return true;
}

}  // namespace bwk
