// Date and time texts: a text is either refused, leaving the output alone, or
// read into fields that are all in range, and the derived forms agree and
// write back to texts that read as the same values.
#include <cstring>
#include <string>

#include "convert/datetime_text.h"
#include "tests/fuzz/fuzz_input.h"

using bwk::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = bwk::fuzz::AsText(data, size);
  bwk::DateTimeValue value;
  value.year = -1;
  if (!bwk::TextToDateTime(text, value)) {
    Require(value.year == -1, "a refused text leaves the value unchanged");
    return 0;
  }
  Require(value.year >= 1 && value.year <= 9999, "year in range");
  Require(value.month >= 1 && value.month <= 12, "month in range");
  Require(value.day >= 1 && value.day <= bwk::DaysInMonth(value.year, value.month), "day in range");
  Require(value.hour >= 0 && value.hour <= 24, "hour in range");
  Require(value.minute >= 0 && value.minute <= 59, "minute in range");
  Require(value.second >= 0 && value.second <= 59, "second in range");
  Require(value.millisecond >= 0 && value.millisecond <= 999, "milliseconds in range");

  TSQLTimeStamp stamp{};
  std::int32_t milliseconds = -1;
  std::int32_t day_number = -1;
  Require(bwk::TextToTimeStamp(text, stamp) && bwk::TextToTimeOfDay(text, milliseconds) &&
              bwk::TextToDayNumber(text, day_number),
          "the getters accept what TextToDateTime accepts");
  Require(stamp.Year == value.year && stamp.Fractions == std::uint32_t(value.millisecond),
          "the timestamp record holds the fields");
  Require(milliseconds >= 0 && milliseconds <= 24 * 60 * 60 * 1000, "time of day in one day");
  Require(day_number >= 1 && day_number <= bwk::DateToDayNumber(9999, 12, 31),
          "day number in the calendar");

  std::string written;
  TSQLTimeStamp stamp_again{};
  Require(bwk::TimeStampToText(stamp, written) && bwk::TextToTimeStamp(written, stamp_again) &&
              std::memcmp(&stamp, &stamp_again, sizeof stamp) == 0,
          "a timestamp writes back as itself");
  std::int32_t again = -1;
  Require(bwk::TimeOfDayToText(milliseconds, written) && bwk::TextToTimeOfDay(written, again) &&
              again == milliseconds,
          "a time of day writes back as itself");
  Require(bwk::DayNumberToText(day_number, written) && bwk::TextToDayNumber(written, again) &&
              again == day_number,
          "a day number writes back as itself");
  return 0;
}
