/*
 * Checks the conversion between decimal text and the packed TBcd record in both directions. Each
 * accepted text is packed by TextToBcd, its digits, sign and places are inspected in the raw
 * record, and BcdToText then turns it back into text. The two helpers read the nibbles on their
 * own, so an error in packing cannot be hidden by the same error in unpacking. Refused texts are
 * checked by their message, and a last test repeats the conversion under a locale with a decimal
 * comma.
 */
#include "convert/bcd_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/unit/comma_locale.h"
#include "tests/unit/result_value.h"

namespace bwk {
namespace {

// The stored digits, read back nibble by nibble from Fraction[0]'s high one.
std::string StoredDigits(const TBcd& value) {
  // Two digits share a byte: digit i is in Fraction[i / 2], in the high nibble when i is even and
  // in the low one when it is odd.
  std::string digits;
  for (int i = 0; i < value.Precision; ++i) {
    int pair = value.Fraction[i / 2];
    digits += static_cast<char>('0' + (i % 2 == 0 ? pair >> 4 : pair & 0x0F));
  }
  return digits;
}

// True when every nibble after the stored digits is zero.
bool UnusedNibblesAreZero(const TBcd& value) {
  // The loop starts at the first unused digit, so with an odd Precision it also covers the low
  // nibble of the last used byte. The record has room for 64 digits.
  for (int i = value.Precision; i < 64; ++i) {
    int pair = value.Fraction[i / 2];
    if ((i % 2 == 0 ? pair >> 4 : pair & 0x0F) != 0) return false;
  }
  return true;
}

// `places` counts the digits after the point; `shown` may differ from `text`, since a plus sign
// and leading zeros are not kept.
struct BcdCase {
  std::string text;
  std::string digits;  // as stored, most significant first
  int places;
  bool negative;
  std::string shown;  // BcdToText of the record
};

TEST(BcdTextTest, PacksDigitsSignAndPlaces) {
  const std::string sixty_four(64, '9');
  const std::string sixty_three_places = "0." + std::string(62, '0') + "1";
  // Zero loses its minus sign but keeps its places: "-0.000" is stored as three zeros. "1." with
  // 70 zeros has 71 digits, so 7 zeros are dropped and 1 + 63 = 64 remain.
  const BcdCase cases[] = {
      {"0", "0", 0, false, "0"},
      {"5", "5", 0, false, "5"},
      // A value below 1 has no integer digit: as many digits as places.
      {"0.05", "05", 2, false, "0.05"},
      {"-0.05", "05", 2, true, "-0.05"},
      {"0.1", "1", 1, false, "0.1"},
      {"-0.1", "1", 1, true, "-0.1"},
      {"0.1000", "1000", 4, false, "0.1000"},
      {"-0.0999", "0999", 4, true, "-0.0999"},
      {"00.5", "5", 1, false, "0.5"},
      {"12345", "12345", 0, false, "12345"},
      {"-123.4500", "1234500", 4, true, "-123.4500"},
      {"+7.5", "75", 1, false, "7.5"},
      {"000123.40", "12340", 2, false, "123.40"},
      {"0000", "0", 0, false, "0"},
      {"-0", "0", 0, false, "0"},
      {"-0.000", "000", 3, false, "0.000"},
      {sixty_four, sixty_four, 0, false, sixty_four},
      {"-" + sixty_four, sixty_four, 0, true, "-" + sixty_four},
      {sixty_three_places, std::string(62, '0') + "1", 63, false, sixty_three_places},
      // Trailing zeros give way only when the digits would not fit otherwise.
      {"1." + std::string(70, '0'), "1" + std::string(63, '0'), 63, false,
       "1." + std::string(63, '0')},
      {"12." + std::string(62, '0') + "00", "12" + std::string(62, '0'), 62, false,
       "12." + std::string(62, '0')},
  };
  for (const auto& c : cases) {
    TBcd value = testing::ValueOf(TextToBcd(c.text));
    EXPECT_EQ(StoredDigits(value), c.digits) << c.text;
    // One byte holds it all: the low six bits are the places, at most 63, and 0x80 is the sign.
    // Bit 0x40 has to stay clear for an ordinary number.
    EXPECT_EQ(value.SignSpecialPlaces & 0x3F, c.places) << c.text;
    EXPECT_EQ((value.SignSpecialPlaces & 0x80) != 0, c.negative) << c.text;
    EXPECT_EQ(value.SignSpecialPlaces & 0x40, 0) << c.text;
    EXPECT_TRUE(UnusedNibblesAreZero(value)) << c.text;
    EXPECT_EQ(BcdToText(value), c.shown) << c.text;
  }
}

TEST(BcdTextTest, PacksTheFirstDigitIntoTheHighNibble) {
  // The five digits 1 2 3 4 5 fill two and a half bytes, 12 34 50, and the 3 places join the sign
  // bit.
  TBcd value = testing::ValueOf(TextToBcd("-12.345"));
  EXPECT_EQ(value.Precision, 5);
  EXPECT_EQ(value.SignSpecialPlaces, 0x80 | 3);
  EXPECT_EQ(value.Fraction[0], 0x12);
  EXPECT_EQ(value.Fraction[1], 0x34);
  EXPECT_EQ(value.Fraction[2], 0x50);
}

TEST(BcdTextTest, RejectsTextsThatAreNotPlainDecimals) {
  const std::string sixty_five(65, '9');
  // This has 64 places and ends in a 1. Only trailing zeros may be dropped, so it cannot be made
  // to fit in 63.
  const std::string too_many_places = "0." + std::string(63, '0') + "1";
  for (const std::string& text : {std::string(),
                                  std::string("-"),
                                  std::string("."),
                                  std::string("1."),
                                  std::string(".5"),
                                  std::string("1.2.3"),
                                  std::string("1,5"),
                                  std::string(" 1"),
                                  std::string("1 "),
                                  std::string("1e5"),
                                  std::string("--1"),
                                  std::string("+-1"),
                                  std::string("NaN"),
                                  std::string("Infinity"),
                                  std::string("-Infinity"),
                                  std::string("abc"),
                                  std::string("1.-5"),
                                  sixty_five,
                                  "-" + sixty_five,
                                  "1" + std::string(64, '0') + ".5",
                                  too_many_places}) {
    // The message repeats the refused text in full, even when it is empty or too long.
    EXPECT_EQ(testing::FailureOf(TextToBcd(text)), text + " is not a valid BCD value");
  }
}

TEST(BcdTextTest, IgnoresAProcessLocaleWithCommaDecimals) {
  testing::CommaDecimalLocale locale;
  // Where no such locale can be set the test would prove nothing, so it is skipped.
  if (!locale.active()) GTEST_SKIP() << testing::kNoCommaLocale;
  TBcd value = testing::ValueOf(TextToBcd("1234.5"));
  EXPECT_EQ(StoredDigits(value), "12345");
  // The whole byte is compared: one place, and no sign bit.
  EXPECT_EQ(value.SignSpecialPlaces, 1);
  EXPECT_EQ(BcdToText(value), "1234.5");
  // The comma is refused even where the locale makes it the decimal sign.
  EXPECT_FALSE(TextToBcd("1234,5").Ok());
}

}  // namespace
}  // namespace bwk
