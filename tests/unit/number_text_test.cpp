/*
 * Checks the conversion of number texts into integers, object identifiers and doubles, including
 * money amounts. Most tests walk a table of texts, taking the converted value through ValueOf or
 * comparing the whole failure message through ExpectConvertError. Accepted texts sit beside near
 * misses, such as a type's limit and the number one past it, so the tables mark the exact border
 * of each grammar. The last test repeats some float conversions under a locale with a decimal
 * comma, since the result must not depend on the process locale.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "convert/float_text.h"
#include "convert/integer_text.h"
#include "tests/unit/comma_locale.h"
#include "tests/unit/result_value.h"

namespace bwk {
namespace {

using testing::FailureOf;
using testing::ValueOf;

// Runs `convert` on `text` and expects it to fail with `message`.
template <typename Convert>
void ExpectConvertError(Convert convert, const std::string& text, const std::string& message) {
  EXPECT_EQ(FailureOf(convert(text)), message) << "text: " << text;
}

TEST(IntegerTextTest, ReadsSignedDecimalTexts) {
  const std::pair<const char*, std::int32_t> cases[] = {
      {"0", 0},
      {"42", 42},
      {"-42", -42},
      {"+42", 42},
      {"007", 7},
      {"2147483647", std::numeric_limits<std::int32_t>::max()},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(ValueOf(TextToInteger(text)), value) << text;
}

// Blanks are not trimmed, a sign needs a digit after it, and each 32-bit limit is exceeded by
// exactly one.
TEST(IntegerTextTest, RejectsMalformedAndOverflowingTexts) {
  for (const char* text : {"", "abc", "12a", " 1", "1 ", "+", "-", "+-1", "--1", "1.0", "1e3",
                           "0x10", "2147483648", "-2147483649"}) {
    ExpectConvertError(TextToInteger, text,
                       std::string("'") + text + "' is not a valid integer value");
  }
}

TEST(IntegerTextTest, ReadsInt64Range) {
  EXPECT_EQ(ValueOf(TextToInt64("9223372036854775807")), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(ValueOf(TextToInt64("-9223372036854775808")), std::numeric_limits<std::int64_t>::min());
  // One more than the 32-bit maximum, which TextToInteger refuses, is an ordinary value here.
  EXPECT_EQ(ValueOf(TextToInt64("2147483648")), 2147483648LL);
  ExpectConvertError(TextToInt64, "9223372036854775808",
                     "'9223372036854775808' is not a valid integer value");
}

// Values above the signed 32-bit range must come back positive, up to 4294967295. A minus sign is
// an error and does not wrap around.
TEST(IntegerTextTest, ReadsOidsAsUnsigned) {
  EXPECT_EQ(ValueOf(TextToOid("0")), 0u);
  EXPECT_EQ(ValueOf(TextToOid("2147483648")), 2147483648u);
  EXPECT_EQ(ValueOf(TextToOid("4294967295")), 4294967295u);
  for (const char* text : {"-1", "4294967296", "", "12x"}) {
    ExpectConvertError(TextToOid, text, std::string("'") + text + "' is not a valid integer value");
  }
}

// Digits are not checked against the base: "19" in base 8 is 1*8 + 9 = 17, and "999" is 9*64 + 9*8
// + 9 = 657. An empty text gives 0, where TextToInteger fails.
TEST(IntegerTextTest, IntBaseSumsDigitsByPosition) {
  const struct {
    const char* text;
    int base;
    std::int32_t value;
  } cases[] = {
      {"", 8, 0},      {"0", 8, 0},     {"7", 8, 7},        {"101", 8, 65},
      {"377", 8, 255}, {"777", 8, 511}, {"8", 8, 8},        {"19", 8, 17},
      {"999", 8, 657}, {"ff", 16, 255}, {"1234", 10, 1234},
  };
  for (const auto& c : cases) EXPECT_EQ(ValueOf(TextToIntBase(c.text, c.base)), c.value) << c.text;
}

TEST(FloatTextTest, ReadsTheServerOutput) {
  const std::pair<const char*, double> cases[] = {
      {"0", 0.0},
      {"1234.5", 1234.5},
      {"-1234.5", -1234.5},
      {"0.1", 0.1},
      {"1e+20", 1e20},
      {"1.5e-05", 1.5e-5},
      {"-3E2", -300.0},
      {".5", 0.5},
      {"1.7976931348623157e+308", std::numeric_limits<double>::max()},
      {"Infinity", std::numeric_limits<double>::infinity()},
      {"-Infinity", -std::numeric_limits<double>::infinity()},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(ValueOf(TextToDouble(text)), value) << text;
  // NaN compares unequal even to itself, so it cannot stand in the table above.
  EXPECT_TRUE(std::isnan(ValueOf(TextToDouble("NaN"))));
}

// The special values are accepted only in the spellings "NaN", "Infinity" and "-Infinity". A
// leading plus is refused, although TextToInteger takes one, and "1e400" is an error instead of
// becoming infinity.
TEST(FloatTextTest, RejectsMalformedTexts) {
  for (const char* text : {"", "-", "abc", "1,5", "1.5x", " 1", "1 ", "+1", "--1", "nan", "inf",
                           "infinity", "-NaN", "1e400", "0x10", "$1.00"}) {
    ExpectConvertError(TextToDouble, text,
                       std::string("'") + text + "' is not a valid floating point value");
  }
}

// A negative amount has its minus before the dollar sign or stands in parentheses, so "($3.00)" is
// -3. Commas are dropped from the whole part: "$1,234.50" gives 1234.5.
TEST(FloatTextTest, ReadsMoneyAmounts) {
  const std::pair<const char*, double> cases[] = {
      {"$1,234.50", 1234.5},  {"-$3.00", -3.0}, {"($3.00)", -3.0}, {"$0.05", 0.05},
      {"$1,000,000.00", 1e6}, {"$7", 7.0},      {"12.5", 12.5},    {"-12.5", -12.5},
  };
  for (const auto& [text, value] : cases)
    EXPECT_EQ(ValueOf(MoneyTextToDouble(text)), value) << text;
  // Commas and parentheses count only together with a dollar sign: "12.5" passes, but "1,234.50"
  // and "(3.00)" do not. A comma also needs a digit on both sides and may not follow the decimal
  // point.
  for (const char* text : {"", "$", "-$", "$,1", "$1,", "$1,,0", "$1.0,0", "$1.2.3", "$-3", "€3",
                           "(3.00)", "$ 3", "$1e5", "1,234.50"}) {
    ExpectConvertError(MoneyTextToDouble, text,
                       std::string("'") + text + "' is not a valid floating point value");
  }
}

TEST(FloatTextTest, IgnoresAProcessLocaleWithCommaDecimals) {
  testing::CommaDecimalLocale locale;
  // Without such a locale on the machine the checks below would prove nothing, so the test is
  // skipped.
  if (!locale.active()) GTEST_SKIP() << testing::kNoCommaLocale;
  EXPECT_EQ(ValueOf(TextToDouble("1234.5")), 1234.5);
  EXPECT_EQ(ValueOf(TextToDouble("-0.25")), -0.25);
  EXPECT_EQ(ValueOf(MoneyTextToDouble("$1,234.50")), 1234.5);
  // The comma stays an error even where the locale itself would read it as the decimal sign.
  ExpectConvertError(TextToDouble, "1234,5", "'1234,5' is not a valid floating point value");
}

}  // namespace
}  // namespace bwk
