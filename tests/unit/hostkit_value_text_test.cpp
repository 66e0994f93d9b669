// The host kit's texts of the records a getter delivers. The TBcd printer is
// the one every host shares, so its edge cases are all here: zero and
// negative zero, places beyond the stored digits, leading zeros, odd digit
// counts, the full 64 digits, and records that are not a TBcd.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "hostkit/value_text.h"

namespace bwk::hostkit {
namespace {

// A TBcd from its digits as written, most significant first, and places.
TBcd Bcd(const std::string& digits, int places, bool negative = false) {
  TBcd bcd{};
  bcd.Precision = static_cast<std::uint8_t>(digits.size());
  bcd.SignSpecialPlaces = static_cast<std::uint8_t>(places | (negative ? 0x80 : 0));
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const int digit = digits[i] >= 'a' ? digits[i] - 'a' + 10 : digits[i] - '0';
    bcd.Fraction[i / 2] |= static_cast<std::uint8_t>(i % 2 ? digit : digit << 4);
  }
  return bcd;
}

struct BcdCase {
  const char* what;
  TBcd bcd;
  std::optional<std::string> text;
};

TEST(HostkitBcdText, EveryEdge) {
  const std::string sixtyFour = "1234567890123456789012345678901234567890123456789012345678901234";
  const BcdCase cases[] = {
      {"no digits", Bcd("", 0), "0"},
      {"no digits with places", Bcd("", 2), "0.00"},
      {"zero", Bcd("0", 0), "0"},
      {"negative zero", Bcd("0", 0, true), "0"},
      {"negative zero with places", Bcd("000", 2, true), "0.00"},
      {"whole", Bcd("1250", 0), "1250"},
      {"places", Bcd("1250", 2), "12.50"},
      {"negative", Bcd("1250", 2, true), "-12.50"},
      {"all places", Bcd("125", 3), "0.125"},
      {"places beyond the digits", Bcd("5", 3), "0.005"},
      {"negative, places beyond the digits", Bcd("5", 3, true), "-0.005"},
      {"leading zeros", Bcd("0012", 0), "12"},
      {"leading zeros before the point", Bcd("00012", 2), "0.12"},
      {"odd digit count", Bcd("123", 1), "12.3"},
      {"low nibble after an odd count is not a digit",
       [] {
         TBcd b = Bcd("123", 0);
         b.Fraction[1] |= 0x0F;
         return b;
       }(),
       "123"},
      {"64 digits", Bcd(sixtyFour, 0), sixtyFour},
      {"64 digits, 63 places", Bcd(sixtyFour, 63), "1." + sixtyFour.substr(1)},
      {"64 negative digits", Bcd(sixtyFour, 4, true),
       "-" + sixtyFour.substr(0, 60) + "." + sixtyFour.substr(60)},
      {"more than 64 digits",
       [] {
         TBcd b = Bcd("1", 0);
         b.Precision = 65;
         return b;
       }(),
       std::nullopt},
      {"a nibble above 9", Bcd("1a", 0), std::nullopt},
  };
  for (const BcdCase& c : cases) EXPECT_EQ(BcdText(c.bcd), c.text) << c.what;
}

TEST(HostkitValueText, DatesTimesAndNumbers) {
  EXPECT_EQ(DayNumberText(1), "0001-01-01");
  EXPECT_EQ(DayNumberText(738945), "2024-02-29");
  EXPECT_EQ(TimeOfDayText(0), "00:00:00");
  EXPECT_EQ(TimeOfDayText(86399500), "23:59:59.500");
  EXPECT_EQ(TimeStampText({2024, 2, 29, 12, 30, 45, 0}), "2024-02-29 12:30:45");
  EXPECT_EQ(TimeStampText({2024, 2, 29, 12, 30, 45, 7}), "2024-02-29 12:30:45.007");
  EXPECT_EQ(DoubleText(0.1), "0.1");
  EXPECT_EQ(DoubleText(-1e-300), "-1e-300");
  EXPECT_EQ(DoubleText(std::numeric_limits<double>::quiet_NaN()), "NaN");
  EXPECT_EQ(DoubleText(-std::numeric_limits<double>::infinity()), "-Infinity");
  EXPECT_EQ(HexText(std::string("\x00\xff\x10", 3)), "\\x00ff10");
  EXPECT_EQ(HexText(""), "\\x");
}

// Fields past their usual range are written whole, as "%02u" would: the
// short path for the usual fields must not cut them.
TEST(HostkitValueText, FieldsPastTheirRange) {
  EXPECT_EQ(TimeOfDayText(-1), "1193:02:47.295");  // read as unsigned milliseconds
  EXPECT_EQ(TimeOfDayText(86400000), "24:00:00");
  EXPECT_EQ(TimeStampText({2024, 2, 29, 12, 30, 45, 1000}), "2024-02-29 12:30:45.000");
  EXPECT_EQ(TimeStampText({2024, 123, 29, 100, 30, 45, 5}), "2024-123-29 100:30:45.005");
  EXPECT_EQ(TimeStampText({-44, 3, 15, 0, 0, 0, 0}), "-0044-03-15 00:00:00");
  EXPECT_EQ(TimeStampText({12345, 1, 2, 3, 4, 5, 0}), "12345-01-02 03:04:05");
  EXPECT_EQ(DayNumberText(-1), "0000-12-30");
  EXPECT_EQ(DayNumberText(-16071), "-0044-12-31");
}

// The appending writers add to what a buffer holds, and add what the
// returning ones return.
TEST(HostkitValueText, AppendingKeepsWhatWasThere) {
  Value value;
  const auto appended = [&value] {
    std::string text = "x,";
    AppendValueText(text, value);
    return text;
  };
  value.type = fldINT32;
  value.integer = -2147483648;
  EXPECT_EQ(appended(), "x,-2147483648");
  value.type = fldBCD;
  value.bcd = Bcd("0012345", 3, true);
  EXPECT_EQ(appended(), "x,-12.345");
  value.bcd = Bcd("1a", 0);
  EXPECT_EQ(appended(), "x,<not a valid TBcd>");
  value.type = fldDATETIME;
  value.timeStamp = {1999, 12, 31, 23, 59, 59, 999};
  EXPECT_EQ(appended(), "x,1999-12-31 23:59:59.999");
  value.type = fldTIME;
  value.dayOrTime = 3723004;
  EXPECT_EQ(appended(), "x,01:02:03.004");
  value.type = fldFLOAT;
  value.real = 1e300;
  EXPECT_EQ(appended(), "x,1e+300");
  value.type = fldVARBYTES;
  value.bytes = "\\x01";
  EXPECT_EQ(appended(), "x,\\x5c783031");
}

TEST(HostkitValueText, ValueByLogicalType) {
  Value value;
  value.type = fldUINT32;
  value.integer = 4294967295;
  EXPECT_EQ(ValueText(value), "4294967295");
  value.type = fldBOOL;
  value.integer = 1;
  EXPECT_EQ(ValueText(value), "true");
  value.type = fldBCD;
  value.bcd = Bcd("1a", 0);
  EXPECT_EQ(ValueText(value), "<not a valid TBcd>");
  value.type = fldBLOB;
  value.subtype = fldstLARGEOBJECT;
  value.bytes = "abc";
  EXPECT_EQ(ValueText(value), "<blob 3 bytes>");
  value.subtype = fldstMEMO;
  EXPECT_EQ(ValueText(value), "abc");
  value.subtype = 0;
  EXPECT_EQ(ValueText(value), "\\x616263");
  value.type = fldZSTRING;
  EXPECT_EQ(ValueText(value), "abc");
}

}  // namespace
}  // namespace bwk::hostkit
