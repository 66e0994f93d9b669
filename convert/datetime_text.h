// Date and time value texts in the server's ISO date style ("2003-05-17",
// "12:30:45.25+02", "2003-05-17 12:30:45"), and the forms the host receives
// them in: TSQLTimeStamp records, milliseconds since midnight and day numbers.
#ifndef BWK_CONVERT_DATETIME_TEXT_H
#define BWK_CONVERT_DATETIME_TEXT_H

#include <cstdint>
#include <string>
#include <string_view>

#include "dbxpress.h"

namespace bwk {

// A calendar date and a time of day. A value read from a time-only text has
// hasDate false and the date 1899-12-30, the platform's day zero.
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

// Reads a date, a time, or a date, one blank and a time. The time is hours,
// minutes and seconds; the seconds may carry up to six fraction digits, read
// as whole milliseconds (the rest is cut off), and a time-zone offset after
// the time ("+02", "-05", "+05:30", "-03:30:15") is dropped, so the value is
// the wall-clock time as printed. Returns false, leaving `value` unchanged,
// for any text it does not recognise: an era mark (BC), infinity, two or more
// blanks, hours and minutes without seconds, a field that is not a number or
// is out of range (year 1 to 9999, month 1 to 12, day within the month,
// hour 0 to 23, minute and second 0 to 59; 24:00:00 included).
bool TextToDateTime(std::string_view text, DateTimeValue& value);

// The number of the day: 0001-01-01 of the proleptic Gregorian calendar is
// day 1, 1899-12-30 is day 693594. The date must be valid.
std::int32_t DateToDayNumber(int year, int month, int day);

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

// The time of day of `value` in milliseconds since midnight.
std::int32_t TimeOfDayMilliseconds(const DateTimeValue& value);

// The record the host receives for a timestamp; Fractions holds milliseconds.
TSQLTimeStamp ToTimeStamp(const DateTimeValue& value);

// The three conversions as the cursor's getters need them: each reads the
// text with TextToDateTime and returns false when it is not recognised,
// leaving the output unchanged.
bool TextToTimeStamp(std::string_view text, TSQLTimeStamp& stamp);
bool TextToTimeOfDay(std::string_view text, std::int32_t& milliseconds);
bool TextToDayNumber(std::string_view text, std::int32_t& day_number);

// The reverse conversions, from the host's forms to the server's ISO texts
// ("2003-05-17", "12:30:45.250", "2003-05-17 12:30:45.250"). Milliseconds are
// written only when they are not zero. Each returns false, leaving `text`
// unchanged, for a value outside the range the getters deliver: day numbers
// 1 (0001-01-01) to 3652059 (9999-12-31), times 0 to 86399999 ms, timestamps
// with valid calendar fields and Fractions below 1000.
bool DayNumberToText(std::int32_t day_number, std::string& text);
bool TimeOfDayToText(std::int32_t milliseconds, std::string& text);
bool TimeStampToText(const TSQLTimeStamp& stamp, std::string& text);

}  // namespace bwk

#endif  // BWK_CONVERT_DATETIME_TEXT_H
