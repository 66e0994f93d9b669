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
      // BC dates in astronomical years: 1 BC is year 0, 44 BC is year -43.
      {"0044-03-15 BC", {-43, 3, 15, 0, 0, 0, 0, true}},
      {"0001-12-31 BC", {0, 12, 31, 0, 0, 0, 0, true}},
      {"0001-02-29 BC", {0, 2, 29, 0, 0, 0, 0, true}},
      {"0005-02-29 BC", {-4, 2, 29, 0, 0, 0, 0, true}},
      {"4713-01-01 00:00:00 BC", {-4712, 1, 1, 0, 0, 0, 0, true}},
      {"0044-03-15 10:00:00.25 BC", {-43, 3, 15, 10, 0, 0, 250, true}},
      {"0044-03-15 10:00:00+00:53:28 BC", {-43, 3, 15, 10, 0, 0, 0, true}},
      {"32769-01-01 BC", {-32768, 1, 1, 0, 0, 0, 0, true}},
      // Years after 9999 as the server prints them, up to what Year holds.
      {"10000-01-01", {10000, 1, 1, 0, 0, 0, 0, true}},
      {"12345-01-01 00:00:00+00", {12345, 1, 1, 0, 0, 0, 0, true}},
      {"32767-12-31 23:59:59.999999", {32767, 12, 31, 23, 59, 59, 999, true}},
      // The end of a day.
      {"24:00:00", {1899, 12, 30, 24, 0, 0, 0, false}},
      {"24:00:00+00", {1899, 12, 30, 24, 0, 0, 0, false}},
      {"24:00:00.000000", {1899, 12, 30, 24, 0, 0, 0, false}},
  };
  for (const auto& c : cases) {
    DateTimeValue value;
    ASSERT_TRUE(TextToDateTime(c.text, value)) << c.text;
    ExpectSameValue(value, c.value, c.text);
  }
}

TEST(DateTimeTextTest, RejectsTextsItDoesNotRecogniseAndKeepsTheValue) {
  for (const char* text :
       {"", "abc", "infinity", "-infinity", "2003-05-17  12:30:45", " 12:30:45", "2003-05-17 ",
        "1 day 00:30:00", "2003-05-17T12:30:45",
        // Era marks: only BC, only after a date, only once.
        "12:30:45 BC", "BC", " BC", "2003-05-17 bc", "2003-05-17 AD", "2003-05-17 BC BC",
        "2003-05-17 12:30:45 BC x", "2003-05-17 12:30:45 1 BC", "0000-01-01 BC",
        // Hours and minutes only, and dates without a day.
        "00:30", "2003-05-17 12:30", "2003-05",
        // Fields out of range.
        "24:00:01", "24:01:00", "24:00:00.5", "25:00:00", "12:60:00", "12:00:60", "2003-13-01",
        "2003-00-10", "2003-05-00", "2003-04-31", "1900-02-29", "2100-02-29", "2003-02-29",
        "0000-01-01", "0044-02-29 BC", "0101-02-29 BC",
        // Years that no TSQLTimeStamp holds.
        "32768-01-01", "294276-12-31 23:59:59.999999+00", "32770-01-01 BC",
        // Malformed fields and fractions.
        "12:3a:45", "2003-05-1x", "2003-+5-17", "12:30:45.", "12:30:45.1234567", "12:30:45.1.2",
        "12:30:45.x", "12:30:45.-5", "12::45"}) {
    DateTimeValue value{1, 2, 3, 4, 5, 6, 7, true};
    EXPECT_FALSE(TextToDateTime(text, value)) << text;
    ExpectSameValue(value, {1, 2, 3, 4, 5, 6, 7, true}, text);
  }
}

// Every date style as the server prints the same values (PostgreSQL 15,
// time zone Europe/Berlin): the day-first and the month-first order of the
// SQL and Postgres styles read the same text differently, so each case
// names the order the server's DateStyle gives.
TEST(DateTimeTextTest, ReadsEveryDateStyleInTheServersOrder) {
  constexpr auto kMonth = DateOrder::kMonthFirst;
  constexpr auto kDay = DateOrder::kDayFirst;
  const DateTimeValue date{2003, 5, 17, 0, 0, 0, 0, true};
  const DateTimeValue stamp{2003, 5, 17, 12, 30, 45, 250, true};
  const DateTimeValue bc{-43, 3, 15, 0, 0, 0, 0, true};
  const DateTimeValue bcStamp{-43, 3, 15, 12, 0, 0, 0, true};
  const DateTimeValue late{12345, 1, 2, 3, 4, 5, 0, true};
  const struct {
    const char* text;
    DateOrder order;
    DateTimeValue value;
  } cases[] = {
      // SQL, MDY (YMD prints the same).
      {"05/17/2003", kMonth, date},
      {"05/17/2003 12:30:45.25", kMonth, stamp},
      {"05/17/2003 12:30:45.25 CEST", kMonth, stamp},
      {"03/15/0044 BC", kMonth, bc},
      {"03/15/0044 12:00:00 LMT BC", kMonth, bcStamp},
      {"01/02/12345 03:04:05", kMonth, late},
      // SQL, DMY, with zones named by letters, digits and offsets.
      {"17/05/2003", kDay, date},
      {"17/05/2003 12:30:45.25 CEST", kDay, stamp},
      {"17/05/2003 12:30:45.25 -03", kDay, stamp},
      {"17/05/2003 12:30:45.25 +05:30", kDay, stamp},
      {"15/03/0044 12:00:00 LMT BC", kDay, bcStamp},
      {"02/01/12345 03:04:05", kDay, late},
      // German, day first whatever the order.
      {"17.05.2003", kMonth, date},
      {"17.05.2003 12:30:45.25 CEST", kMonth, stamp},
      {"15.03.0044 BC", kDay, bc},
      {"02.01.12345 03:04:05", kMonth, late},
      // Postgres, MDY (YMD prints the same) and DMY: dates with "-", and
      // timestamps that name the month.
      {"05-17-2003", kMonth, date},
      {"17-05-2003", kDay, date},
      {"03-15-0044 BC", kMonth, bc},
      {"Sat May 17 12:30:45.25 2003", kMonth, stamp},
      {"Sat May 17 12:30:45.25 2003 CEST", kDay, stamp},
      {"Sat 17 May 12:30:45.25 2003", kDay, stamp},
      {"Sat 17 May 12:30:45.25 2003 -03", kMonth, stamp},
      {"Fri Mar 15 12:00:00 0044 LMT BC", kMonth, bcStamp},
      {"Fri 15 Mar 12:00:00 0044 BC", kDay, bcStamp},
      {"Tue Jan 02 03:04:05 12345", kMonth, late},
      // ISO is read alike in both orders.
      {"2003-05-17 12:30:45.25+02", kDay, stamp},
      {"0044-03-15 BC", kDay, bc},
  };
  for (const auto& c : cases) {
    DateTimeValue value;
    ASSERT_EQ(ReadDateTime(c.text, value, c.order), DateTimeFault::kNone) << c.text;
    ExpectSameValue(value, c.value, c.text);
  }
  EXPECT_EQ(DateOrderOf("SQL, DMY"), kDay);
  EXPECT_EQ(DateOrderOf("Postgres, DMY"), kDay);
  EXPECT_EQ(DateOrderOf("ISO, MDY"), kMonth);
  EXPECT_EQ(DateOrderOf("Postgres, YMD"), kMonth);
  EXPECT_EQ(DateOrderOf(""), kMonth);
}

TEST(DateTimeTextTest, RefusesMalformedTextsOfTheOtherStyles) {
  for (const char* text :
       {// A day first in the month-first order, and fields of the wrong width.
        "17/05/2003", "5/17/2003", "05/17/03", "17.5.2003", "05-17-03", "05/17/2003/01",
        // A zone name only apart from the time, only in the SQL and German
        // styles, only once, and only of letters, digits, signs and colons.
        "2003-05-17 12:30:45 CEST", "05/17/2003 CEST", "05/17/2003 12:30:45+02 CEST",
        "05/17/2003 12:30:45 CE$T", "05/17/2003 12:30:45 CEST CEST",
        // Postgres timestamps: a day name, one month name, the year last.
        "Sun May 17 12:30:45", "Xyz May 17 12:30:45 2003", "Sat May Jun 12:30:45 2003",
        "Sat 17 18 12:30:45 2003", "Sat May 7 12:30:45 2003", "Sat May 17 12:30:45 03",
        "Sat May 17 12:30:45+02 2003", "Sat May 32 12:30:45 2003", "Sat May 17 2003 12:30:45",
        "Sat May 17 12:30:45 2003 CEST x"}) {
    DateTimeValue value{1, 2, 3, 4, 5, 6, 7, true};
    EXPECT_NE(ReadDateTime(text, value, DateOrder::kMonthFirst), DateTimeFault::kNone) << text;
    ExpectSameValue(value, {1, 2, 3, 4, 5, 6, 7, true}, text);
  }
}

TEST(DateTimeTextTest, SaysWhyATextIsNotRead) {
  const struct {
    const char* text;
    DateTimeFault fault;
  } cases[] = {
      {"infinity", DateTimeFault::kInfinite},
      {"-infinity", DateTimeFault::kInfinite},
      {"32768-01-01", DateTimeFault::kYearOutOfRange},
      {"294276-12-31 23:59:59.999999+00", DateTimeFault::kYearOutOfRange},
      {"5874897-12-31", DateTimeFault::kYearOutOfRange},
      {"32770-01-01 BC", DateTimeFault::kYearOutOfRange},
      {"1 day 02:00:00", DateTimeFault::kNotRecognised},
      {"32768-02-30", DateTimeFault::kNotRecognised},
      {"12:30:45 BC", DateTimeFault::kNotRecognised},
      {"2003-05-17 12:30:45", DateTimeFault::kNone},
  };
  for (const auto& c : cases) {
    DateTimeValue value;
    EXPECT_EQ(ReadDateTime(c.text, value), c.fault) << c.text;
  }
}

TEST(DateTimeTextTest, NumbersDaysFromTheFirstDayOfTheEra) {
  const struct {
    int year, month, day;
    std::int32_t number;
  } cases[] = {
      {1, 1, 1, 1},
      {1, 12, 31, 365},
      {2, 1, 1, 366},
      {1899, 12, 30, 693594},
      {1899, 12, 31, 693595},
      {1900, 1, 1, 693596},
      {1970, 1, 1, 719163},
      {2000, 2, 29, 730179},
      {2000, 3, 1, 730180},
      // Before 0001-01-01 the count goes on down through 0.
      {0, 12, 31, 0},
      {0, 1, 1, -365},
      {-43, 3, 15, -15997},
      {-4712, 1, 1, -1721387},
      {32767, 12, 31, 11967900},
      {-32768, 1, 1, -11968631},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DateToDayNumber(c.year, c.month, c.day), c.number)
        << c.year << "-" << c.month << "-" << c.day;
  }
}

// Every day of every year that can be read, BC included, against the
// standard library's proleptic Gregorian calendar (which stops one year
// short of -32768; that year joins on to the next).
TEST(DateTimeTextTest, DayNumbersAgreeWithTheCalendarOnEveryDay) {
  using namespace std::chrono;
  const sys_days day_one = year{1} / January / 1;
  const sys_days first_day = year::min() / January / 1;
  const sys_days last_day = year{kMaxYear} / December / 31;
  int mismatches = 0;
  for (sys_days d = first_day; d <= last_day && mismatches < 5; d += days{1}) {
    const year_month_day date{d};
    const int y = static_cast<int>(date.year());
    const int m = static_cast<int>(static_cast<unsigned>(date.month()));
    const int dd = static_cast<int>(static_cast<unsigned>(date.day()));
    if (DateToDayNumber(y, m, dd) != (d - day_one).count() + 1) {
      ADD_FAILURE() << y << "-" << m << "-" << dd;
      ++mismatches;
    }
  }
  EXPECT_EQ(DateToDayNumber(kMinYear, 12, 31) + 1, DateToDayNumber(kMinYear + 1, 1, 1));
  EXPECT_EQ(DateToDayNumber(kMinYear + 1, 1, 1) - DateToDayNumber(kMinYear, 1, 1), 366);
}

TEST(DateTimeTextTest, LeapYearsFollowTheGregorianRule) {
  EXPECT_TRUE(IsLeapYear(0));   // 1 BC
  EXPECT_TRUE(IsLeapYear(-4));  // 5 BC
  EXPECT_FALSE(IsLeapYear(-43));
  EXPECT_FALSE(IsLeapYear(-100));
  EXPECT_TRUE(IsLeapYear(-400));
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
  ASSERT_EQ(TextToTimeStamp("2003-05-17 12:30:45.25-05", stamp), DateTimeFault::kNone);
  EXPECT_EQ(stamp.Year, 2003);
  EXPECT_EQ(stamp.Month, 5);
  EXPECT_EQ(stamp.Day, 17);
  EXPECT_EQ(stamp.Hour, 12);
  EXPECT_EQ(stamp.Minute, 30);
  EXPECT_EQ(stamp.Second, 45);
  EXPECT_EQ(stamp.Fractions, 250u);

  ASSERT_EQ(TextToTimeStamp("0044-03-15 10:00:00+00:53:28 BC", stamp), DateTimeFault::kNone);
  EXPECT_EQ(stamp.Year, -43);
  EXPECT_EQ(stamp.Month, 3);
  EXPECT_EQ(stamp.Day, 15);
  EXPECT_EQ(stamp.Hour, 10);
  ASSERT_EQ(TextToTimeStamp("32767-12-31 23:59:59.999999", stamp), DateTimeFault::kNone);
  EXPECT_EQ(stamp.Year, 32767);
  EXPECT_EQ(stamp.Fractions, 999u);

  std::int32_t number = 0;
  const DateTimeFault kNone = DateTimeFault::kNone;
  ASSERT_EQ(TextToDayNumber("1899-12-30", number), kNone);
  EXPECT_EQ(number, 693594);
  ASSERT_EQ(TextToDayNumber("12:30:45", number), kNone);
  EXPECT_EQ(number, 693594);
  ASSERT_EQ(TextToDayNumber("0001-01-01 10:00:00", number), kNone);
  EXPECT_EQ(number, 1);
  ASSERT_EQ(TextToDayNumber("0001-12-31 BC", number), kNone);
  EXPECT_EQ(number, 0);
  ASSERT_EQ(TextToDayNumber("0044-03-15 BC", number), kNone);
  EXPECT_EQ(number, -15997);

  std::int32_t milliseconds = -1;
  ASSERT_EQ(TextToTimeOfDay("23:59:59", milliseconds), kNone);
  EXPECT_EQ(milliseconds, ((23 * 60 + 59) * 60 + 59) * 1000);
  ASSERT_EQ(TextToTimeOfDay("2003-05-17 12:30:45.678+02", milliseconds), kNone);
  EXPECT_EQ(milliseconds, ((12 * 60 + 30) * 60 + 45) * 1000 + 678);
  ASSERT_EQ(TextToTimeOfDay("2003-05-17", milliseconds), kNone);
  EXPECT_EQ(milliseconds, 0);
  ASSERT_EQ(TextToTimeOfDay("24:00:00", milliseconds), kNone);
  EXPECT_EQ(milliseconds, 86400000);
}

TEST(DateTimeTextTest, LeavesTheOutputAloneOnFailure) {
  TSQLTimeStamp stamp;
  std::memset(&stamp, 0xAB, sizeof stamp);
  TSQLTimeStamp before = stamp;
  std::int32_t number = 17;
  std::int32_t milliseconds = 19;
  // A timestamp has no hour 24; the time of day of the same text is read.
  EXPECT_EQ(TextToTimeStamp("24:00:00", stamp), DateTimeFault::kEndOfDay);
  EXPECT_EQ(TextToDayNumber("infinity", number), DateTimeFault::kInfinite);
  EXPECT_EQ(TextToTimeOfDay("2003-05-17 12:30:45 AD", milliseconds), DateTimeFault::kNotRecognised);
  EXPECT_EQ(TextToDayNumber("32768-01-01", number), DateTimeFault::kYearOutOfRange);
  EXPECT_EQ(std::memcmp(&stamp, &before, sizeof stamp), 0);
  EXPECT_EQ(number, 17);
  EXPECT_EQ(milliseconds, 19);
}

}  // namespace
}  // namespace bwk
