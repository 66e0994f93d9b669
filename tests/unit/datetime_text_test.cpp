#include "convert/datetime_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

namespace bwk {
namespace {

struct AcceptedCase {
  const char* text;
  DateTimeValue value;
};

void ExpectSameValue(const DateTimeValue& actual, const DateTimeValue& expected, const char* text) {
  EXPECT_EQ(actual.year, expected.year) << text;
  EXPECT_EQ(actual.month, expected.month) << text;
  EXPECT_EQ(actual.day, expected.day) << text;
  EXPECT_EQ(actual.hour, expected.hour) << text;
  EXPECT_EQ(actual.minute, expected.minute) << text;
  EXPECT_EQ(actual.second, expected.second) << text;
  EXPECT_EQ(actual.millisecond, expected.millisecond) << text;
  EXPECT_EQ(actual.hasDate, expected.hasDate) << text;
}

TEST(DateTimeTextTest, ReadsDatesTimesAndTimestamps) {
  const AcceptedCase cases[] = {
      {"2003-05-17 12:30:45", {2003, 5, 17, 12, 30, 45, 0, true}},
      {"2003-05-17", {2003, 5, 17, 0, 0, 0, 0, true}},
      {"12:30:45", {1899, 12, 30, 12, 30, 45, 0, false}},
      {"00:00:00", {1899, 12, 30, 0, 0, 0, 0, false}},
      {"23:59:59", {1899, 12, 30, 23, 59, 59, 0, false}},
      {"0001-01-01", {1, 1, 1, 0, 0, 0, 0, true}},
      {"9999-12-31 23:59:59", {9999, 12, 31, 23, 59, 59, 0, true}},
      {"2000-02-29", {2000, 2, 29, 0, 0, 0, 0, true}},
      {"2004-02-29 08:00:00", {2004, 2, 29, 8, 0, 0, 0, true}},
      // Fractional seconds, cut to whole milliseconds.
      {"2003-05-17 12:30:45.25", {2003, 5, 17, 12, 30, 45, 250, true}},
      {"2003-05-17 12:30:45.5", {2003, 5, 17, 12, 30, 45, 500, true}},
      {"2003-05-17 12:30:45.001", {2003, 5, 17, 12, 30, 45, 1, true}},
      {"2003-05-17 12:30:45.999999", {2003, 5, 17, 12, 30, 45, 999, true}},
      {"12:30:45.0009", {1899, 12, 30, 12, 30, 45, 0, false}},
      // Offsets of either sign are dropped, not applied.
      {"2003-05-17 12:30:45-05", {2003, 5, 17, 12, 30, 45, 0, true}},
      {"2003-05-17 12:30:45+02", {2003, 5, 17, 12, 30, 45, 0, true}},
      {"2003-05-17 12:30:45.123456+05:30", {2003, 5, 17, 12, 30, 45, 123, true}},
      {"2003-05-17 23:59:59.75-03:30:15", {2003, 5, 17, 23, 59, 59, 750, true}},
      {"12:30:45+02", {1899, 12, 30, 12, 30, 45, 0, false}},
      {"00:00:01.5-08", {1899, 12, 30, 0, 0, 1, 500, false}},
  };
  for (const auto& c : cases) {
    DateTimeValue value;
    ASSERT_TRUE(TextToDateTime(c.text, value)) << c.text;
    ExpectSameValue(value, c.value, c.text);
  }
}

TEST(DateTimeTextTest, RejectsTextsItDoesNotRecogniseAndKeepsTheValue) {
  for (const char* text :
       {"", "abc", "infinity", "-infinity", "2003-05-17 BC", "2003-05-17 12:30:45 BC",
        "2003-05-17  12:30:45", " 12:30:45", "2003-05-17 ", "1 day 00:30:00", "2003-05-17T12:30:45",
        // Hours and minutes only, and dates without a day.
        "00:30", "2003-05-17 12:30", "2003-05",
        // Fields out of range.
        "24:00:00", "2003-05-17 24:00:00", "12:60:00", "12:00:60", "2003-13-01", "2003-00-10",
        "2003-05-00", "2003-04-31", "1900-02-29", "2100-02-29", "2003-02-29", "0000-01-01",
        "10000-01-01",
        // Malformed fields and fractions.
        "12:3a:45", "2003-05-1x", "2003-+5-17", "12:30:45.", "12:30:45.1234567", "12:30:45.1.2",
        "12:30:45.x", "12:30:45.-5", "12::45"}) {
    DateTimeValue value{1, 2, 3, 4, 5, 6, 7, true};
    EXPECT_FALSE(TextToDateTime(text, value)) << text;
    ExpectSameValue(value, {1, 2, 3, 4, 5, 6, 7, true}, text);
  }
}

TEST(DateTimeTextTest, NumbersDaysFromTheFirstDayOfTheEra) {
  const struct {
    int year, month, day;
    std::int32_t number;
  } cases[] = {
      {1, 1, 1, 1},           {1, 12, 31, 365},       {2, 1, 1, 366},
      {1899, 12, 30, 693594}, {1899, 12, 31, 693595}, {1900, 1, 1, 693596},
      {1970, 1, 1, 719163},   {2000, 2, 29, 730179},  {2000, 3, 1, 730180},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DateToDayNumber(c.year, c.month, c.day), c.number)
        << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST(DateTimeTextTest, DayNumbersAgreeWithTheCalendarOnEveryDay) {
  using namespace std::chrono;
  const sys_days first_day = year{1} / January / 1;
  const sys_days last_day = year{9999} / December / 31;
  int mismatches = 0;
  for (sys_days d = first_day; d <= last_day && mismatches < 5; d += days{1}) {
    const year_month_day date{d};
    const int y = static_cast<int>(date.year());
    const int m = static_cast<int>(static_cast<unsigned>(date.month()));
    const int dd = static_cast<int>(static_cast<unsigned>(date.day()));
    if (DateToDayNumber(y, m, dd) != (d - first_day).count() + 1) {
      ADD_FAILURE() << y << "-" << m << "-" << dd;
      ++mismatches;
    }
  }
}

TEST(DateTimeTextTest, LeapYearsFollowTheGregorianRule) {
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(2004));
  EXPECT_TRUE(IsLeapYear(1600));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_FALSE(IsLeapYear(2100));
  EXPECT_FALSE(IsLeapYear(2003));
  EXPECT_EQ(DateToDayNumber(2000, 3, 1) - DateToDayNumber(2000, 2, 28), 2);
  EXPECT_EQ(DateToDayNumber(1900, 3, 1) - DateToDayNumber(1900, 2, 28), 1);
}

TEST(DateTimeTextTest, GivesTheFormsTheHostReceives) {
  TSQLTimeStamp stamp{};
  ASSERT_TRUE(TextToTimeStamp("2003-05-17 12:30:45.25-05", stamp));
  EXPECT_EQ(stamp.Year, 2003);
  EXPECT_EQ(stamp.Month, 5);
  EXPECT_EQ(stamp.Day, 17);
  EXPECT_EQ(stamp.Hour, 12);
  EXPECT_EQ(stamp.Minute, 30);
  EXPECT_EQ(stamp.Second, 45);
  EXPECT_EQ(stamp.Fractions, 250u);

  std::int32_t number = 0;
  ASSERT_TRUE(TextToDayNumber("1899-12-30", number));
  EXPECT_EQ(number, 693594);
  ASSERT_TRUE(TextToDayNumber("12:30:45", number));
  EXPECT_EQ(number, 693594);
  ASSERT_TRUE(TextToDayNumber("0001-01-01 10:00:00", number));
  EXPECT_EQ(number, 1);

  std::int32_t milliseconds = -1;
  ASSERT_TRUE(TextToTimeOfDay("23:59:59", milliseconds));
  EXPECT_EQ(milliseconds, ((23 * 60 + 59) * 60 + 59) * 1000);
  ASSERT_TRUE(TextToTimeOfDay("2003-05-17 12:30:45.678+02", milliseconds));
  EXPECT_EQ(milliseconds, ((12 * 60 + 30) * 60 + 45) * 1000 + 678);
  ASSERT_TRUE(TextToTimeOfDay("2003-05-17", milliseconds));
  EXPECT_EQ(milliseconds, 0);
}

TEST(DateTimeTextTest, LeavesTheOutputAloneOnFailure) {
  TSQLTimeStamp stamp;
  std::memset(&stamp, 0xAB, sizeof stamp);
  TSQLTimeStamp before = stamp;
  std::int32_t number = 17;
  std::int32_t milliseconds = 19;
  EXPECT_FALSE(TextToTimeStamp("24:00:00", stamp));
  EXPECT_FALSE(TextToDayNumber("infinity", number));
  EXPECT_FALSE(TextToTimeOfDay("2003-05-17 12:30:45 BC", milliseconds));
  EXPECT_EQ(std::memcmp(&stamp, &before, sizeof stamp), 0);
  EXPECT_EQ(number, 17);
  EXPECT_EQ(milliseconds, 19);
}

}  // namespace
}  // namespace bwk
