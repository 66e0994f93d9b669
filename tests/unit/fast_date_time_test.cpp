// The one-pass readers of dates, times of day and booleans agree with the
// general conversions: every text they take gives the general reader's
// value, and every other form the server sends (an era mark, a year past
// 9999, infinity, a time zone, the end of a day) is left to the general
// reader, which then decides as it always has.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "convert/boolean_text.h"
#include "convert/datetime_text.h"
#include "convert/fast_text.h"
#include "tests/unit/result_value.h"

namespace bwk {
namespace {

// What the fast reader should do with a text, and what the general reader
// says of it.
struct Case {
  const char* text;
  bool taken;             // by the fast reader
  DateTimeFault general;  // the general reader's verdict
};

TEST(FastDateTime, DatesAgreeWithTheGeneralReader) {
  const Case cases[] = {
      {"2024-02-29", true, DateTimeFault::kNone},
      {"0001-01-01", true, DateTimeFault::kNone},
      {"1899-12-30", true, DateTimeFault::kNone},
      {"9999-12-31", true, DateTimeFault::kNone},
      {"2000-02-29", true, DateTimeFault::kNone},  // divisible by 400: leap
      {"1900-02-29", false, DateTimeFault::kNotRecognised},
      {"2023-02-29", false, DateTimeFault::kNotRecognised},
      {"2024-04-31", false, DateTimeFault::kNotRecognised},
      {"2024-00-10", false, DateTimeFault::kNotRecognised},
      {"2024-13-10", false, DateTimeFault::kNotRecognised},
      {"2024-01-00", false, DateTimeFault::kNotRecognised},
      {"0000-01-01", false, DateTimeFault::kNotRecognised},
      {"0044-03-15 BC", false, DateTimeFault::kNone},  // era mark: the general reader's
      {"0001-01-01 BC", false, DateTimeFault::kNone},
      {"10000-01-01", false, DateTimeFault::kNone},  // a year past 9999
      {"32768-01-01", false, DateTimeFault::kYearOutOfRange},
      {"infinity", false, DateTimeFault::kInfinite},
      {"-infinity", false, DateTimeFault::kInfinite},
      {"2024-02-29 12:00:00", false, DateTimeFault::kNone},  // a timestamp's text
      {"2024-2-29", false, DateTimeFault::kNone},
      {"2024/02/29", false, DateTimeFault::kNotRecognised},
      {"", false, DateTimeFault::kNotRecognised},
  };
  for (const Case& c : cases) {
    std::int32_t fast = -7, general = -9;
    EXPECT_EQ(TryTextToDayNumber(c.text, fast), c.taken) << c.text;
    ASSERT_EQ(TextToDayNumber(c.text, general), c.general) << c.text;
    if (c.taken) {
      EXPECT_EQ(fast, general) << c.text;
    } else {
      EXPECT_EQ(fast, -7) << c.text << ": a refused text writes nothing";
    }
  }
  // The anchors of the day numbers.
  std::int32_t day = 0;
  ASSERT_TRUE(TryTextToDayNumber("0001-01-01", day));
  EXPECT_EQ(day, 1);
  ASSERT_TRUE(TryTextToDayNumber("1899-12-30", day));
  EXPECT_EQ(day, 693594);
}

TEST(FastDateTime, EveryDayOfFourHundredYearsAsTheGeneralReader) {
  // 1601 to 2000 holds every rule of the calendar; each day of it, and every
  // invalid day of each month up to 31.
  char text[16];
  for (int year = 1601; year <= 2000; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int d = 1; d <= 31; ++d) {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, d);
        std::int32_t fast = 0, general = 0;
        const bool valid = d <= DaysInMonth(year, month);
        ASSERT_EQ(TryTextToDayNumber(text, fast), valid) << text;
        ASSERT_EQ(TextToDayNumber(text, general) == DateTimeFault::kNone, valid) << text;
        if (valid) {
          ASSERT_EQ(fast, general) << text;
        }
      }
    }
  }
}

TEST(FastDateTime, TimesAgreeWithTheGeneralReader) {
  const Case cases[] = {
      {"00:00:00", true, DateTimeFault::kNone},
      {"23:59:59", true, DateTimeFault::kNone},
      {"12:30:45.5", true, DateTimeFault::kNone},
      {"12:30:45.25", true, DateTimeFault::kNone},
      {"12:30:45.125", true, DateTimeFault::kNone},
      {"12:30:45.0009", true, DateTimeFault::kNone},
      {"12:30:45.999999", true, DateTimeFault::kNone},
      {"24:00:00", false, DateTimeFault::kNone},  // the end of a day
      {"24:00:01", false, DateTimeFault::kNotRecognised},
      {"23:60:00", false, DateTimeFault::kNotRecognised},
      {"23:00:60", false, DateTimeFault::kNotRecognised},
      {"12:30:45+02", false, DateTimeFault::kNone},  // time zones: general
      {"12:30:45-05:30", false, DateTimeFault::kNone},
      {"12:30:45.5+13", false, DateTimeFault::kNone},
      {"12:30:45.", false, DateTimeFault::kNotRecognised},
      {"12:30:45.1234567", false, DateTimeFault::kNotRecognised},
      {"12:30:45,5", false, DateTimeFault::kNotRecognised},
      {"12:30", false, DateTimeFault::kNotRecognised},
      {"1:30:45", false, DateTimeFault::kNone},
      {"12:30:45 ", false, DateTimeFault::kNotRecognised},
      {"infinity", false, DateTimeFault::kInfinite},
  };
  for (const Case& c : cases) {
    std::int32_t fast = -7, general = -9;
    EXPECT_EQ(TryTextToTimeOfDay(c.text, fast), c.taken) << c.text;
    ASSERT_EQ(TextToTimeOfDay(c.text, general), c.general) << c.text;
    if (c.taken) {
      EXPECT_EQ(fast, general) << c.text;
    } else {
      EXPECT_EQ(fast, -7) << c.text << ": a refused text writes nothing";
    }
  }
  std::int32_t ms = 0;
  ASSERT_TRUE(TryTextToTimeOfDay("23:59:59.999999", ms));
  EXPECT_EQ(ms, 86399999);  // cut, not rounded
}

// Every character of a date and of a time with a fraction, replaced in turn
// by a character beside the digits, one whose sum with 6 carries, a NUL or
// a blank: refused, or read as the general reader reads it.
TEST(FastDateTime, EveryCharacterIsChecked) {
  const char replacements[] = {'/', ':', '?', '\xfa', '\xff', '\0', ' ', '-', '.'};
  for (const std::string& plain : {std::string("2024-02-29"), std::string("13:45:59.125678")}) {
    for (std::size_t i = 0; i < plain.size(); ++i) {
      for (char c : replacements) {
        std::string text = plain;
        text[i] = c;
        std::int32_t fast = 0, general = 0;
        const bool isDate = plain.size() == 10;
        const bool taken = isDate ? TryTextToDayNumber(text, fast) : TryTextToTimeOfDay(text, fast);
        if (!taken) continue;
        ASSERT_EQ(isDate ? TextToDayNumber(text, general) : TextToTimeOfDay(text, general),
                  DateTimeFault::kNone)
            << text;
        EXPECT_EQ(fast, general) << "character " << i << " as " << int(c);
        EXPECT_EQ(text, plain) << "character " << i << " as " << int(c) << " was taken";
      }
    }
  }
}

// A timestamp with time zone arrives with the session's offset after the
// seconds; the offset is dropped unapplied, by both readers.
TEST(FastDateTime, TimeStampOffsetsAsTheGeneralReader) {
  struct StampCase {
    const char* text;
    bool taken;
  } const cases[] = {
      {"2020-01-01 00:00:02.5+00", true},
      {"2020-01-01 00:00:02+00", true},
      {"2024-02-29 23:59:59.999999-05", true},
      {"2024-02-29 12:00:00+05:30", true},
      {"2024-02-29 12:00:00.123-03:30", true},
      {"1890-01-01 12:00:00+00:53:28", true},  // an offset of local mean time
      {"1890-01-01 12:00:00.5-00:25:21", true},
      {"2024-02-29 12:00:00+5", false},
      {"2024-02-29 12:00:00+005", false},
      {"2024-02-29 12:00:00+05:3", false},
      {"2024-02-29 12:00:00+05:30:1", false},
      {"2024-02-29 12:00:00 +02", false},
      {"2024-02-29 12:00:00+02 BC", false},
      {"0044-03-15 12:00:00+00 BC", false},
      {"2024-02-30 12:00:00+02", false},
      {"2024-02-29 24:00:00+02", false},
      {"12024-02-29 12:00:00+02", false},
      {"2024-02-29 12:00:00.1234567+02", false},
      {"2024-02-29 12:00:00+02+02", false},
  };
  for (const StampCase& c : cases) {
    TSQLTimeStamp fast{}, general{};
    EXPECT_EQ(TryTextToTimeStamp(c.text, fast), c.taken) << c.text;
    if (!c.taken) continue;
    ASSERT_EQ(TextToTimeStamp(c.text, general), DateTimeFault::kNone) << c.text;
    EXPECT_EQ(std::memcmp(&fast, &general, sizeof fast), 0) << c.text;
  }
}

TEST(FastDateTime, BooleansInEverySpelling) {
  // The server sends "t" and "f"; the other spellings are what it reads, not
  // what it writes, and reach the general reader, which refuses them.
  for (const char* text : {"t", "f", "true", "false", "T", "F", "1", "0", "yes", "no", "on", "off",
                           "t ", " t", "tt", ""}) {
    bool fast = false;
    const bool taken = TryTextToBoolean(text, fast);
    const Result<bool> general = TextToBoolean(text);
    EXPECT_EQ(taken, general.Ok()) << "'" << text << "'";
    if (taken) {
      EXPECT_EQ(fast, *general) << text;
    }
  }
  bool value = false;
  ASSERT_TRUE(TryTextToBoolean("t", value));
  EXPECT_TRUE(value);
  ASSERT_TRUE(TryTextToBoolean("f", value));
  EXPECT_FALSE(value);
}

// Random texts near the plain forms.
TEST(FastDateTime, AgreesWithTheGeneralReaderOnNearbyTexts) {
  std::mt19937 random(27);
  const std::string alphabet = "0123456789-.: +B";
  auto mutate = [&](std::string text) {
    const int edits = static_cast<int>(random() % 3);
    for (int e = 0; e < edits; ++e)
      text[random() % text.size()] = alphabet[random() % alphabet.size()];
    return text;
  };
  for (int round = 0; round < 20000; ++round) {
    const std::string date = mutate("2024-02-29");
    std::int32_t fast = 0, general = 0;
    if (TryTextToDayNumber(date, fast)) {
      ASSERT_EQ(TextToDayNumber(date, general), DateTimeFault::kNone) << date;
      EXPECT_EQ(fast, general) << date;
    }
    const std::string stamp = mutate("2024-02-29 13:45:59.125+05:30");
    TSQLTimeStamp a{}, b{};
    if (TryTextToTimeStamp(stamp, a)) {
      ASSERT_EQ(TextToTimeStamp(stamp, b), DateTimeFault::kNone) << stamp;
      EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << stamp;
    }
    const std::string time = mutate("13:45:59.125");
    if (TryTextToTimeOfDay(time, fast)) {
      ASSERT_EQ(TextToTimeOfDay(time, general), DateTimeFault::kNone) << time;
      EXPECT_EQ(fast, general) << time;
    }
  }
}

}  // namespace
}  // namespace bwk
