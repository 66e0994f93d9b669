/*
 * Checks how number texts change between separator pairs, and how the pair of the current locale
 * is read.
 */
#include "utils/translate_chars.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/unit/comma_locale.h"

namespace bwk {
namespace {

// In a pair the thousands separator comes first, then the decimal one. Both must change in one
// pass: replacing "," and then "." in "1,234.5" would give "1,234,5" instead of "1.234,5".
// Translation stops at a NUL, but the rest is kept unchanged.
TEST(TranslateCharsTest, MapsBothSeparatorsAtOnce) {
  using namespace std::string_literals;
  const SeparatorPair comma_decimal{'.', ','};
  const struct {
    std::string text;
    SeparatorPair from;
    SeparatorPair to;
    std::string translated;
  } cases[] = {
      {"1234.5", ServerSeparators, comma_decimal, "1234,5"},
      {"1,234.5", ServerSeparators, comma_decimal, "1.234,5"},
      {"1.234,5", comma_decimal, ServerSeparators, "1,234.5"},
      {"-12e+3", ServerSeparators, comma_decimal, "-12e+3"},
      {"", ServerSeparators, comma_decimal, ""},
      {"1,5", ServerSeparators, ServerSeparators, "1,5"},
      {"1'234.5", {'\'', '.'}, {' ', ','}, "1 234,5"},
      {"1.5\0.5"s, ServerSeparators, comma_decimal, "1,5\0.5"s},
  };
  for (const auto& c : cases) EXPECT_EQ(TranslateChars(c.text, c.from, c.to), c.translated);
}

TEST(TranslateCharsTest, ReadsTheLocaleSeparators) {
  EXPECT_EQ(ReadLocaleSeparators(), ServerSeparators);  // the C locale
  // Must be in place before the separators are read again below.
  testing::CommaDecimalLocale locale;
  if (!locale.active()) GTEST_SKIP() << testing::kNoCommaLocale;
  SeparatorPair separators = ReadLocaleSeparators();
  EXPECT_EQ(separators[1], ',');
  EXPECT_EQ(TranslateChars("1234.5", ServerSeparators, separators), "1234,5");
  EXPECT_EQ(LocaleSeparators, ServerSeparators);  // read at load, under the C locale
}

}  // namespace
}  // namespace bwk
