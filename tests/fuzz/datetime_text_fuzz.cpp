// Date and time texts: a text is either refused, leaving the output alone
// and naming itself in the error text, or read into fields that are all in
// range, and the derived forms agree and write back to texts that read as
// the same values.
#include <climits>
#include <cstring>
#include <string>

#include "convert/datetime_error.h"
#include "convert/datetime_text.h"
#include "tests/fuzz/fuzz_input.h"

using bwk::DateTimeFault;
using bwk::fuzz::Require;

namespace {

// The day after a valid date.
void NextDay(int& year, int& month, int& day) {
  // The cases run from the smallest step up: 30 April fails the first test and becomes 1 May,
  // while 31 December fails both and becomes 1 January of the next year. The year has no upper
  // limit here, so the last day of kMaxYear gives a date one year past it.
  if (day < bwk::DaysInMonth(year, month)) {
    ++day;
  } else if (month < 12) {
    ++month;
    day = 1;
  } else {
    ++year;
    month = 1;
    day = 1;
  }
}

// Runs each getter on a text ReadDateTime has refused. The outputs start at 77 and -7, so a write
// before the refusal shows up as a changed value.
void CheckRefused(std::string_view text, DateTimeFault fault) {
  TSQLTimeStamp stamp{};
  stamp.Year = 77;
  std::int32_t milliseconds = -7;
  std::int32_t day_number = -7;
  Require(bwk::TextToTimeStamp(text, stamp) == fault &&
              bwk::TextToTimeOfDay(text, milliseconds) == fault &&
              bwk::TextToDayNumber(text, day_number) == fault,
          "the getters refuse what ReadDateTime refuses, for the same reason");
  Require(stamp.Year == 77 && milliseconds == -7 && day_number == -7,
          "a refused text leaves the outputs unchanged");
  std::string message = bwk::DateTimeFaultText(text, bwk::DateTimeTarget::kDate, fault);
  // The message can show only part of the value, so the expected part is cut the same way: at the
  // first NUL, then at kMaxQuotedValue bytes. Without a NUL, find gives npos and the first substr
  // keeps the whole text.
  std::string_view quoted = text.substr(0, text.find('\0')).substr(0, bwk::kMaxQuotedValue);
  // Only the opening bracket is part of the search, so what follows the quoted part is left open.
  Require(message.find("[" + std::string(quoted)) != std::string::npos,
          "the error text names the value");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = bwk::fuzz::AsText(data, size);
  bwk::DateTimeValue value;
  // INT_MIN serves as a mark: the value must still hold it after a refusal, and must have lost it
  // after a success to pass the year check.
  value.year = INT_MIN;
  DateTimeFault fault = bwk::ReadDateTime(text, value);
  if (fault != DateTimeFault::kNone) {
    Require(value.year == INT_MIN, "a refused text leaves the value unchanged");
    CheckRefused(text, fault);
    return 0;
  }
  Require(value.year >= bwk::kMinYear && value.year <= bwk::kMaxYear, "year in range");
  Require(value.month >= 1 && value.month <= 12, "month in range");
  Require(value.day >= 1 && value.day <= bwk::DaysInMonth(value.year, value.month), "day in range");
  Require(value.hour >= 0 && value.hour <= 24, "hour in range");
  Require(value.minute >= 0 && value.minute <= 59, "minute in range");
  Require(value.second >= 0 && value.second <= 59, "second in range");
  Require(value.millisecond >= 0 && value.millisecond <= 999, "milliseconds in range");
  // Hour 24 stands only for 24:00:00.000, so 24:00:00.001 must have been refused.
  Require(value.hour < 24 || (value.minute == 0 && value.second == 0 && value.millisecond == 0),
          "hour 24 only at the end of the day");

  TSQLTimeStamp stamp{};
  std::int32_t milliseconds = -1;
  std::int32_t day_number = -1;
  Require(bwk::TextToTimeOfDay(text, milliseconds) == DateTimeFault::kNone &&
              bwk::TextToDayNumber(text, day_number) == DateTimeFault::kNone,
          "the time and date getters accept what ReadDateTime accepts");
  // A time of 24:00 is fine for the separate date and time getters, but the timestamp getter must
  // report kEndOfDay for it.
  Require(bwk::TextToTimeStamp(text, stamp) ==
              (value.hour == 24 ? DateTimeFault::kEndOfDay : DateTimeFault::kNone),
          "the timestamp getter accepts it too, unless it is the end of a day");
  Require(value.hour == 24 ||
              (stamp.Year == value.year && stamp.Fractions == std::uint32_t(value.millisecond)),
          "the timestamp record holds the fields");
  // The upper bound, 86,400,000, is itself allowed, which leaves room for 24:00.
  Require(milliseconds >= 0 && milliseconds <= 24 * 60 * 60 * 1000, "time of day in one day");
  Require(day_number >= bwk::DateToDayNumber(bwk::kMinYear, 1, 1) &&
              day_number <= bwk::DateToDayNumber(bwk::kMaxYear, 12, 31),
          "day number in the calendar");
  // With the next-day check below, this fixes the numbering: the last day of year 0 is at most 0
  // and the day after it at least 1, so 0001-01-01 is day 1.
  Require((day_number <= 0) == (value.year <= 0),
          "days before 0001-01-01 are numbered 0 and below");
  int year = value.year, month = value.month, day = value.day;
  NextDay(year, month, day);
  // For the last day of kMaxYear this passes 1 January of kMaxYear + 1, so DateToDayNumber has to
  // count one day past the calendar's end.
  Require(bwk::DateToDayNumber(year, month, day) == day_number + 1,
          "the next day has the next number");

  std::string written;
  // At hour 24 the getter refused the text and stamp holds no timestamp to write back.
  if (value.hour != 24) {
    TSQLTimeStamp stamp_again{};
    // The comparison covers every byte of the record, so both stamps start from {} to give members
    // the getter may not set the same value.
    Require(bwk::TimeStampToText(stamp, written) &&
                bwk::TextToTimeStamp(written, stamp_again) == DateTimeFault::kNone &&
                std::memcmp(&stamp, &stamp_again, sizeof stamp) == 0,
            "a timestamp writes back as itself");
  }
  std::int32_t again = -1;
  // End-of-day times are not skipped here, so their count of milliseconds must survive the trip
  // through text as well.
  Require(bwk::TimeOfDayToText(milliseconds, written) &&
              bwk::TextToTimeOfDay(written, again) == DateTimeFault::kNone &&
              again == milliseconds,
          "a time of day writes back as itself");
  Require(bwk::DayNumberToText(day_number, written) &&
              bwk::TextToDayNumber(written, again) == DateTimeFault::kNone && again == day_number,
          "a day number writes back as itself");
  return 0;
}
