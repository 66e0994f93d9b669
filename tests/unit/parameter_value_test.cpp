/*
 * Checks how a host's raw field buffers become the text or bytes of a parameter, and how day
 * numbers, times, timestamps and doubles survive being written as text and read again. Two tables
 * drive ParameterFromHost: one lists buffers with the data they must yield, the other buffers that
 * must be refused with a fragment of the failure text. BytesOf and Stamp build those buffers,
 * while ValueOf and FailureOf unwrap the results. The remaining tests call the text conversions
 * directly and demand the starting value back.
 */
#include "convert/parameter_value.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "convert/bcd_text.h"
#include "convert/datetime_text.h"
#include "convert/float_text.h"
#include "dbxpress.h"
#include "tests/unit/result_value.h"

namespace bwk {
namespace {

// The first and last days the getters deliver: 32768 BC to 32767.
const std::int32_t kFirstDay = DateToDayNumber(kMinYear, 1, 1);
// Both bounds are inclusive. The refusal table steps one day outside each of them, and the round
// trip walks through all days between.
const std::int32_t kLastDay = DateToDayNumber(kMaxYear, 12, 31);

// Copies the value's object representation, so a row holds the same bytes the host would have in
// memory, in the machine's own byte order.
template <class T>
std::vector<char> BytesOf(const T& value) {
  std::vector<char> bytes(sizeof value);
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

// A std::string argument matches this overload and the template equally well, and the non-template
// wins. Without it the bytes of the string object itself would be copied, not its characters. No
// terminator is added, so rows that need a zero byte write it in an "s" literal, which keeps
// embedded zeros.
std::vector<char> BytesOf(const std::string& text) {
  return std::vector<char>(text.begin(), text.end());
}

// The braces zero the whole struct before the fields are set, which lets the round trip below
// compare stamps with memcmp. Nothing is range-checked here, so a row can hold 31 February or 1000
// ms.
TSQLTimeStamp Stamp(int year, int month, int day, int hour, int minute, int second, int ms) {
  TSQLTimeStamp s{};
  s.Year = static_cast<std::int16_t>(year);
  s.Month = static_cast<std::uint16_t>(month);
  s.Day = static_cast<std::uint16_t>(day);
  s.Hour = static_cast<std::uint16_t>(hour);
  s.Minute = static_cast<std::uint16_t>(minute);
  s.Second = static_cast<std::uint16_t>(second);
  s.Fractions = static_cast<std::uint32_t>(ms);
  return s;
}

// An empty value stands for a null pointer from the host. The length is kept apart from
// value.size() because some rows pass a length that differs from the buffer, such as 0 for a text
// that ends at its zero byte.
struct SentCase {
  const char* what;
  std::uint16_t type;
  std::uint16_t subType;
  std::vector<char> value;
  std::uint32_t length;  // as the host passes it
  std::string data;
  bool binary;
};

TEST(ParameterValue, SendsEachTypeAsTheServerReadsIt) {
  using namespace std::string_literals;
  // 40 digits before the point and 24 after it make 64; the refusal table shows that a Precision
  // of 65 is rejected.
  const std::string sixtyFourDigits =
      "1234567890123456789012345678901234567890.123456789012345678901234";
  // Text stops at its zero byte or at a non-zero length, whichever comes first: "abcdef" with
  // length 3 gives "abc", and "ab\0cd" with length 5 gives "ab". Dates count from day 1 =
  // 0001-01-01, so day 0 is the last day of 1 BC. Timestamp years have a year 0, which is 1 BC, so
  // year -43 prints as 44 BC. An int64 arrives as a TBcd, like a decimal.
  const SentCase cases[] = {
      {"text", fldZSTRING, 0, BytesOf("it's \\ \"x\"\0"s), 0, "it's \\ \"x\"", false},
      {"text bounded by its length", fldZSTRING, 0, BytesOf("abcdef"s), 3, "abc", false},
      {"text shorter than its length", fldZSTRING, 0, BytesOf("ab\0cd"s), 5, "ab", false},
      {"empty text", fldZSTRING, 0, BytesOf("\0"s), 1, "", false},
      {"int16", fldINT16, 0, BytesOf(std::int16_t{-32768}), 2, "-32768", false},
      {"int32", fldINT32, 0, BytesOf(std::int32_t{2147483647}), 4, "2147483647", false},
      {"false", fldBOOL, 0, BytesOf(std::uint16_t{0}), 2, "false", false},
      {"true", fldBOOL, 0, BytesOf(std::uint16_t{1}), 2, "true", false},
      {"true as -1", fldBOOL, 0, BytesOf(std::uint16_t{0xFFFF}), 2, "true", false},
      {"double", fldFLOAT, 0, BytesOf(0.1), 8, "0.1", false},
      {"large double", fldFLOAT, 0, BytesOf(1e300), 8, "1e+300", false},
      {"tiny double", fldFLOAT, 0, BytesOf(5e-324), 8, "5e-324", false},
      {"negative zero", fldFLOAT, 0, BytesOf(-0.0), 8, "-0", false},
      {"infinity", fldFLOAT, 0, BytesOf(-std::numeric_limits<double>::infinity()), 8, "-Infinity",
       false},
      {"NaN", fldFLOAT, 0, BytesOf(std::numeric_limits<double>::quiet_NaN()), 8, "NaN", false},
      {"decimal", fldBCD, 0, BytesOf(testing::ValueOf(TextToBcd("-123.4500"))), 34, "-123.4500",
       false},
      {"64 digits", fldBCD, 0, BytesOf(testing::ValueOf(TextToBcd(sixtyFourDigits))), 34,
       sixtyFourDigits, false},
      {"int64", fldINT64, 0, BytesOf(testing::ValueOf(TextToBcd("-9223372036854775808"))), 34,
       "-9223372036854775808", false},
      {"first day", fldDATE, 0, BytesOf(std::int32_t{1}), 4, "0001-01-01", false},
      {"day zero", fldDATE, 0, BytesOf(std::int32_t{693594}), 4, "1899-12-30", false},
      {"leap day", fldDATE, 0, BytesOf(std::int32_t{730179}), 4, "2000-02-29", false},
      {"the day before day 1", fldDATE, 0, BytesOf(std::int32_t{0}), 4, "0001-12-31 BC", false},
      {"44 BC", fldDATE, 0, BytesOf(std::int32_t{-15997}), 4, "0044-03-15 BC", false},
      {"end of day", fldTIME, 0, BytesOf(std::int32_t{86400000}), 4, "24:00:00", false},
      {"BC timestamp", fldDATETIME, 0, BytesOf(Stamp(-43, 3, 15, 12, 0, 0, 0)), 16,
       "0044-03-15 12:00:00 BC", false},
      {"midnight", fldTIME, 0, BytesOf(std::int32_t{0}), 4, "00:00:00", false},
      {"last millisecond", fldTIME, 0, BytesOf(std::int32_t{86399999}), 4, "23:59:59.999", false},
      {"timestamp", fldDATETIME, 0, BytesOf(Stamp(2003, 5, 17, 12, 30, 45, 0)), 16,
       "2003-05-17 12:30:45", false},
      {"timestamp with ms", fldDATETIME, 0, BytesOf(Stamp(9999, 12, 31, 23, 59, 59, 7)), 16,
       "9999-12-31 23:59:59.007", false},
      {"bytes", fldVARBYTES, 0, BytesOf("\0\x01\xFF'\\"s), 5, "\0\x01\xFF'\\"s, true},
      {"fixed bytes", fldBYTES, 0, BytesOf("ab"s), 2, "ab", true},
      {"no bytes", fldVARBYTES, 0, {}, 0, "", true},
      {"binary blob", fldBLOB, 0, BytesOf("\0\0x"s), 3, "\0\0x"s, true},
      {"memo", fldBLOB, fldstMEMO, BytesOf("line\nline"s), 9, "line\nline", false},
      {"empty memo with no buffer", fldBLOB, fldstMEMO, {}, 0, "", false},
  };
  for (const SentCase& c : cases) {
    // data() of an empty vector need not be null, so the null pointer is passed explicitly.
    const ParameterValue p = testing::ValueOf(
        ParameterFromHost(c.type, c.subType, c.length, c.value.empty() ? nullptr : c.value.data()));
    EXPECT_EQ(p.data, c.data) << c.what;
    EXPECT_EQ(p.binary, c.binary) << c.what;
    // Empty is not null: the rows with no buffer and length 0 must still yield a value of zero
    // length.
    EXPECT_FALSE(p.isNull) << c.what;
  }
  EXPECT_TRUE(NullParameter().isNull);
}

struct RefusedCase {
  const char* what;
  std::uint16_t type;
  std::uint16_t subType;
  std::vector<char> value;
  std::uint32_t length;
  std::string says;
};

TEST(ParameterValue, RefusesWhatItCannotSendSaying) {
  using namespace std::string_literals;
  // Each of the three starts as a valid decimal and has one field spoiled, so the refusal can come
  // only from that field. 0x1A holds the nibble A, which is no decimal digit; 3 places exceed the
  // 2 digits of "12"; 65 is one digit too many.
  TBcd badDigit = testing::ValueOf(TextToBcd("12"));
  badDigit.Fraction[0] = 0x1A;
  TBcd placesBeyondDigits = testing::ValueOf(TextToBcd("12"));
  placesBeyondDigits.SignSpecialPlaces = 3;
  TBcd tooLong = testing::ValueOf(TextToBcd("1"));
  tooLong.Precision = 65;
  // Some limits depend on the type. A time of 86400000 ms is sent as 24:00:00, but a timestamp
  // with hour 24 is refused. A zero byte ends a fldZSTRING, but inside a memo it is an error. A
  // null pointer is refused for an integer or a text, though a blob of length 0 may have one.
  const RefusedCase cases[] = {
      {"ADT", fldADT, 0, BytesOf(std::int32_t{0}), 4, "fldADT (logical type 20)"},
      {"array", fldARRAY, 0, BytesOf(std::int32_t{0}), 4, "fldARRAY"},
      {"uint64", fldUINT64, 0, BytesOf(std::int64_t{0}), 8, "fldUINT64"},
      {"unknown", fldUNKNOWN, 0, BytesOf(std::int32_t{0}), 4, "fldUNKNOWN"},
      {"no name", 99, 0, BytesOf(std::int32_t{0}), 4, "logical type 99"},
      {"no value", fldINT32, 0, {}, 4, "no value"},
      {"no text", fldZSTRING, 0, {}, 0, "no value"},
      {"bad digit", fldBCD, 0, BytesOf(badDigit), 34, "not a valid decimal"},
      {"places", fldBCD, 0, BytesOf(placesBeyondDigits), 34, "not a valid decimal"},
      {"65 digits", fldINT64, 0, BytesOf(tooLong), 34, "not a valid decimal"},
      {"before 32768 BC", fldDATE, 0, BytesOf(std::int32_t{kFirstDay - 1}), 4,
       "day number " + std::to_string(kFirstDay - 1)},
      {"after 32767", fldDATE, 0, BytesOf(std::int32_t{kLastDay + 1}), 4,
       "day number " + std::to_string(kLastDay + 1)},
      {"after 24:00", fldTIME, 0, BytesOf(std::int32_t{86400001}), 4, "86400001 ms"},
      {"negative time", fldTIME, 0, BytesOf(std::int32_t{-1}), 4, "-1 ms"},
      {"31 February", fldDATETIME, 0, BytesOf(Stamp(2003, 2, 31, 0, 0, 0, 0)), 16,
       "not a valid timestamp"},
      {"1000 ms", fldDATETIME, 0, BytesOf(Stamp(2003, 2, 3, 0, 0, 0, 1000)), 16,
       "not a valid timestamp"},
      {"hour 24", fldDATETIME, 0, BytesOf(Stamp(2003, 2, 3, 24, 0, 0, 0)), 16,
       "not a valid timestamp"},
      {"memo with NUL", fldBLOB, fldstMEMO, BytesOf("a\0b"s), 3, "zero byte"},
  };
  for (const RefusedCase& c : cases) {
    // If the conversion succeeds, FailureOf returns "(succeeded)", which contains none of the
    // expected fragments, so the row fails and shows that text.
    const std::string says = testing::FailureOf(
        ParameterFromHost(c.type, c.subType, c.length, c.value.empty() ? nullptr : c.value.data()));
    EXPECT_NE(says.find(c.says), std::string::npos) << c.what << ": " << says;
  }
}

TEST(ParameterValue, EveryDayNumberReadsBackAsItself) {
  using namespace std::chrono;
  // Day 1 in the library's calendar, the anchor for the independent check at the end.
  const sys_days first = year{1} / January / 1;
  std::int32_t last = DateToDayNumber(9999, 12, 31);
  int mismatches = 0;
  std::string text;
  // Stops after five mismatches, so that a broken conversion does not print a failure for each of
  // millions of days.
  for (std::int32_t day = kFirstDay; day <= kLastDay && mismatches < 5; ++day) {
    std::int32_t back = 0;
    ASSERT_TRUE(DayNumberToText(day, text)) << day;
    if (TextToDayNumber(text, back) != DateTimeFault::kNone || back != day) {
      ADD_FAILURE() << day << " -> " << text;
      ++mismatches;
    }
  }
  // And the text is the calendar's, checked against the standard library.
  for (std::int32_t day : {1, 59, 60, 693594, 730179, 730180, last}) {
    // Day 1 is the anchor itself, hence day - 1: day 60 is 59 days later, 0001-03-01, as year 1
    // has no leap day. The round trip alone could not notice two conversions that are wrong in the
    // same way.
    year_month_day date{first + days{day - 1}};
    char expected[16];
    std::snprintf(expected, sizeof expected, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    ASSERT_TRUE(DayNumberToText(day, text));
    EXPECT_EQ(text, expected);
  }
}

TEST(ParameterValue, TimesAndTimestampsReadBackAsThemselves) {
  std::string text;
  // Steps of 997 ms vary the millisecond part from one sample to the next. From 86399023, the
  // first sample past 86399000, the step is 1, so the end of the day is tested without gaps up to
  // and including 86400000.
  for (std::int32_t ms = 0; ms <= 86400000; ms += ms < 86399000 ? 997 : 1) {
    // Starts at a value no sample has, so a parser that leaves it untouched cannot pass at ms 0.
    std::int32_t back = -1;
    ASSERT_TRUE(TimeOfDayToText(ms, text));
    ASSERT_EQ(TextToTimeOfDay(text, back), DateTimeFault::kNone) << text;
    ASSERT_EQ(back, ms) << text;
  }
  for (const TSQLTimeStamp& s :
       {Stamp(1, 1, 1, 0, 0, 0, 0), Stamp(2024, 2, 29, 23, 59, 59, 999),
        Stamp(1899, 12, 30, 12, 0, 0, 1), Stamp(9999, 12, 31, 0, 0, 0, 500),
        Stamp(-43, 3, 15, 12, 0, 0, 0), Stamp(0, 2, 29, 0, 0, 0, 0), Stamp(12345, 1, 1, 0, 0, 0, 0),
        Stamp(-32768, 1, 1, 0, 0, 0, 0)}) {
    TSQLTimeStamp back{};
    ASSERT_TRUE(TimeStampToText(s, text));
    ASSERT_EQ(TextToTimeStamp(text, back), DateTimeFault::kNone) << text;
    // Compares all bytes, so a field the parser fails to set or sets wrongly shows up. Both stamps
    // start zeroed.
    EXPECT_EQ(std::memcmp(&back, &s, sizeof s), 0) << text;
  }
}

TEST(ParameterValue, DoublesReadBackBitForBit) {
  // The fixed seed gives the same doubles on each run, so a failure can be repeated.
  std::mt19937_64 random(17);
  std::vector<double> values = {0.1,
                                1.0 / 3,
                                2.0 / 3,
                                1e-310,
                                4.9406564584124654e-324,
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::min(),
                                123456789012345678.0};
  for (int i = 0; i < 100000; ++i) {
    // Random bit patterns spread over all exponents, which random values from a numeric range
    // would not.
    std::uint64_t bits = random();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    // A NaN's sign and payload are not in the text "NaN", so its bits cannot be compared; the last
    // line checks only that a NaN stays one.
    if (!std::isnan(d)) values.push_back(d);
  }
  for (double d : values) {
    std::string text = DoubleToText(d);
    double back = testing::ValueOf(TextToDouble(text));
    // Comparing bytes, not using ==, also catches a zero that loses its sign.
    ASSERT_EQ(std::memcmp(&back, &d, sizeof d), 0) << text;
  }
  EXPECT_TRUE(std::isnan(testing::ValueOf(TextToDouble(DoubleToText(std::nan(""))))));
}

}  // namespace
}  // namespace bwk
