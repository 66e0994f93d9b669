// Date and time value texts in every date style the server prints: ISO
// ("2003-05-17", "0044-03-15 BC", "12:30:45.25+02", "12345-01-01
// 00:00:00+00"), SQL ("05/17/2003 12:30:45.25 CEST"), German ("17.05.2003")
// and Postgres ("Sat May 17 12:30:45.25 2003"), and the forms the host
// receives them in: TSQLTimeStamp records, milliseconds since midnight and
// day numbers.
#ifndef BWK_CONVERT_DATETIME_TEXT_H
#define BWK_CONVERT_DATETIME_TEXT_H

#include <cstdint>
#include <string>
#include <string_view>

#include "dbxpress.h"

namespace bwk {

// The years a value may have: those TSQLTimeStamp.Year (16-bit signed) holds.
// Years are astronomical: 1 BC is year 0, 44 BC is year -43.
inline constexpr int kMinYear = -32768;
inline constexpr int kMaxYear = 32767;

// A calendar date and a time of day. A value read from a time-only text has
// hasDate false and the date 1899-12-30, the platform's day zero. The hour
// is 24 only for the end of a day, 24:00:00 exactly.
struct DateTimeValue {
  int year = 1899;
  int month = 12;
  int day = 30;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  bool hasDate = false;
};

// The order of day and month in the SQL and Postgres styles' dates
// ("05/17/2003", "17-05-2003"), which the text itself does not show: the
// server's DateStyle names it (DMY is day first; MDY and YMD are month
// first). ISO and German dates, and the Postgres style's timestamps, which
// name the month, read alike in both.
enum class DateOrder { kMonthFirst, kDayFirst };

// The order a DateStyle value as the server reports it names ("ISO, MDY",
// "SQL, DMY", "Postgres, YMD", "German, DMY"); month first when it names none.
DateOrder DateOrderOf(std::string_view dateStyle);

// Why a text was not read.
enum class DateTimeFault {
  kNone,
  // Not a date, a time or a timestamp as the server prints them, or a field
  // out of range (month 13, February 30, minute 60).
  kNotRecognised,
  // "infinity" or "-infinity": no calendar date stands for it.
  kInfinite,
  // A valid date whose year lies outside kMinYear..kMaxYear.
  kYearOutOfRange,
  // 24:00:00 asked for as a timestamp, which has no hour 24.
  kEndOfDay,
};

// Reads a date, a time, or a date, one blank and a time, either followed by
// one blank and the era mark "BC". The date is in any of the styles above,
// `order` telling day from month where the style leaves it open; a time
// zone's name after the time (the SQL and German styles) or after the year
// (the Postgres style) is dropped. The year has at least one digit (four as
// the server prints it, more from year 10000 on); a BC year y becomes the
// astronomical year 1 - y. The time is hours, minutes and seconds; the
// seconds may carry up to six fraction digits, read as whole milliseconds
// (the rest is cut off), and a time-zone offset after the time ("+02",
// "-05", "+05:30", "-03:30:15") is dropped, so the value is the wall-clock
// time as printed. 24:00:00 is read as the end of the day. On any fault
// `value` is left unchanged.
DateTimeFault ReadDateTime(std::string_view text, DateTimeValue& value,
                           DateOrder order = DateOrder::kMonthFirst);

// ReadDateTime, reduced to whether the text was read.
bool TextToDateTime(std::string_view text, DateTimeValue& value,
                    DateOrder order = DateOrder::kMonthFirst);

// The number of the day on the proleptic Gregorian calendar: 0001-01-01 is
// day 1, 1899-12-30 is day 693594, and earlier days count on down through 0
// (0000-12-31, that is 1 BC) to negative numbers. The date must be valid.
std::int32_t DateToDayNumber(int year, int month, int day);

// Gregorian leap years, astronomical years included (year 0 is one).
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

// The time of day of `value` in milliseconds since midnight; 86,400,000 for
// the end of a day.
std::int32_t TimeOfDayMilliseconds(const DateTimeValue& value);

// The record the host receives for a timestamp; Fractions holds milliseconds.
// The value's hour must be below 24.
TSQLTimeStamp ToTimeStamp(const DateTimeValue& value);

// The three conversions as the cursor's getters need them: each reads the
// text with ReadDateTime and reports its fault, leaving the output unchanged
// unless the fault is kNone. TextToTimeStamp also refuses the end of a day.
DateTimeFault TextToTimeStamp(std::string_view text, TSQLTimeStamp& stamp,
                              DateOrder order = DateOrder::kMonthFirst);
DateTimeFault TextToTimeOfDay(std::string_view text, std::int32_t& milliseconds,
                              DateOrder order = DateOrder::kMonthFirst);
DateTimeFault TextToDayNumber(std::string_view text, std::int32_t& day_number,
                              DateOrder order = DateOrder::kMonthFirst);

// The reverse conversions, from the host's forms to the server's ISO texts
// ("2003-05-17", "0044-03-15 BC", "12:30:45.250", "2003-05-17 12:30:45.250").
// Milliseconds are written only when they are not zero; a year before 1 is
// written as the server writes it, as a year of the era with " BC" last.
// Each returns false, leaving `text` unchanged, for a value outside the
// range the getters deliver: day numbers of years kMinYear to kMaxYear,
// times 0 to 86,400,000 ms (24:00:00), timestamps with valid calendar
// fields, an hour below 24 and Fractions below 1000.
bool DayNumberToText(std::int32_t day_number, std::string& text);
bool TimeOfDayToText(std::int32_t milliseconds, std::string& text);
bool TimeStampToText(const TSQLTimeStamp& stamp, std::string& text);

}  // namespace bwk

#endif  // BWK_CONVERT_DATETIME_TEXT_H
