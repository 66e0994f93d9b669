// The getters' one-pass readers agree with the general conversions on every
// text they take, take the server's plain output, and leave every unusual
// form to the general readers.
#include "convert/fast_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "convert/bcd_text.h"
#include "convert/datetime_text.h"
#include "convert/integer_text.h"
#include "tests/unit/result_value.h"

namespace bwk {
namespace {

bool SameBcd(const TBcd& a, const TBcd& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameStamp(const TSQLTimeStamp& a, const TSQLTimeStamp& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(FastText, TakesThePlainFormsAsTheGeneralReadersDo) {
  for (const char* text : {"0", "-0", "7", "-2147483648", "2147483647", "0042"}) {
    std::int32_t v = 0;
    ASSERT_TRUE(TryTextToInt32(std::string(text).c_str(), v)) << text;
    EXPECT_EQ(v, testing::ValueOf(TextToInteger(text))) << text;
  }
  for (const char* text : {"0", "-0", "0.00", "-0.50", "12345.67", "007.10", "-99999999.99",
                           "1234567890123456789012345678901234567890123456789012345678901234"}) {
    TBcd v{};
    ASSERT_TRUE(TryTextToBcd(text, v)) << text;
    EXPECT_TRUE(SameBcd(v, testing::ValueOf(TextToBcd(text)))) << text;
  }
  for (const char* text : {"2024-02-29 23:59:59", "0001-01-01 00:00:00", "9999-12-31 12:30:45.5",
                           "2003-05-17 12:30:45.123456", "2003-05-17 12:30:45.9999"}) {
    TSQLTimeStamp v{}, general{};
    ASSERT_TRUE(TryTextToTimeStamp(text, v)) << text;
    ASSERT_EQ(TextToTimeStamp(text, general), DateTimeFault::kNone) << text;
    EXPECT_TRUE(SameStamp(v, general)) << text;
  }
}

TEST(FastText, LeavesEveryOtherFormToTheGeneralReaders) {
  std::int32_t i = 0;
  for (const char* text : {"", "-", "+1", "2147483648", "-2147483649", "12345678901", "1 ", "x"}) {
    EXPECT_FALSE(TryTextToInt32(std::string(text).c_str(), i)) << text;
  }
  // A refused text leaves the record as it was: the getters hand the host's
  // buffer to the fast readers.
  TBcd b;
  TBcd untouched;
  std::memset(&untouched, 0xAB, sizeof untouched);
  for (const char* text : {"", "-", "+1", "1.", ".5", "1e5", "NaN", "1.2.3", " 1", "12.34.5",
                           "123456789012345.", "1234567.89012345x", "1.2345678901234.5",
                           "12345678901234567890123456789012345678901234567890123456789012345"}) {
    b = untouched;
    EXPECT_FALSE(TryTextToBcd(text, b)) << text;
    EXPECT_TRUE(SameBcd(b, untouched)) << text;
  }
  TSQLTimeStamp t;
  TSQLTimeStamp untouchedStamp;
  std::memset(&untouchedStamp, 0xAB, sizeof untouchedStamp);
  for (const char* text :
       {"2024-02-30 00:00:00", "2023-02-29 00:00:00", "0000-01-01 00:00:00", "2024-01-01 24:00:00",
        "2024-13-01 00:00:00", "2024-01-01 00:60:00", "2024-01-01 00:00:00+2",
        "2024-01-01 00:00:00 BC", "12024-01-01 00:00:00", "2024-01-01 00:00:00.",
        "2024-01-01 00:00:00.1234567", "infinity", "2024-01-01", "2024-01-01T00:00:00",
        "2024-1-01 00:00:00"}) {
    t = untouchedStamp;
    EXPECT_FALSE(TryTextToTimeStamp(text, t)) << text;
    EXPECT_TRUE(SameStamp(t, untouchedStamp)) << text;
  }
}

// The readers that check eight characters at a time: every character of a
// long decimal and of a timestamp with a fraction, replaced in turn by a
// character beside the digits ('/', ':'), one with a digit's high nibble
// ('?'), one whose sum with 6 carries out of its byte, a NUL or a blank, is
// refused.
TEST(FastText, EightCharacterStepsCheckEveryCharacter) {
  const char replacements[] = {'/', ':', '?', '\xfa', '\xff', '\0', ' ', '-', '.'};
  // Longer than sixteen characters, and within the sixteen-character window
  // of one and of two words, the point in either word.
  for (const std::string decimal : {"1234567890123456.12345678901", "123456789.123456",
                                    "1234567890.12345", "1234.56", "7.5", "12345678"}) {
    TBcd b{};
    ASSERT_TRUE(TryTextToBcd(decimal, b)) << decimal;
    for (std::size_t i = 0; i < decimal.size(); ++i) {
      for (char c : replacements) {
        if (decimal[i] == '.' || (i == 0 && c == '-')) continue;  // still a decimal
        if (c == '.' && decimal.find('.') == std::string::npos && i > 0 && i + 1 < decimal.size())
          continue;  // the one point of a decimal
        std::string text = decimal;
        text[i] = c;
        EXPECT_FALSE(TryTextToBcd(text, b)) << decimal << ": character " << i << " as " << int(c);
      }
    }
  }
  const std::string stamp = "2024-02-29 13:45:59.125678";
  TSQLTimeStamp t{};
  ASSERT_TRUE(TryTextToTimeStamp(stamp, t));
  for (std::size_t i = 0; i < stamp.size(); ++i) {
    for (char c : replacements) {
      if (stamp[i] == c) continue;
      std::string text = stamp;
      text[i] = c;
      // A "-" before the last two digits makes them a time zone offset,
      // which both readers drop.
      if (c == '-' && i + 3 == stamp.size()) {
        TSQLTimeStamp general{};
        ASSERT_TRUE(TryTextToTimeStamp(text, t)) << text;
        ASSERT_EQ(TextToTimeStamp(text, general), DateTimeFault::kNone) << text;
        EXPECT_TRUE(SameStamp(t, general)) << text;
        continue;
      }
      EXPECT_FALSE(TryTextToTimeStamp(text, t)) << "character " << i << " as " << int(c);
    }
  }
}

// Integers read two digits a step: every pair of digits, in the first and
// in the last place, at every length, and the edges of 32 bits.
TEST(FastText, IntegersTwoDigitsAStep) {
  std::vector<std::string> texts;
  for (int pair = 0; pair < 100; ++pair) {
    const std::string digits = {static_cast<char>('0' + pair / 10),
                                static_cast<char>('0' + pair % 10)};
    texts.push_back(digits);
    texts.push_back("1" + digits);
    texts.push_back(digits + "3");
    texts.push_back("-" + digits + "45");
  }
  const std::string ten = "1234567890";
  for (std::size_t n = 1; n <= ten.size(); ++n) texts.push_back(ten.substr(0, n));
  for (const char* edge : {"2147483647", "-2147483648", "0000000000", "-0000000001"}) {
    texts.push_back(edge);
  }
  for (const std::string& text : texts) {
    std::int32_t v = 0;
    ASSERT_TRUE(TryTextToInt32(std::string(text).c_str(), v)) << text;
    EXPECT_EQ(v, testing::ValueOf(TextToInteger(text))) << text;
  }
  for (const char* text :
       {"2147483648", "-2147483649", "9999999999", "1/", "/1", "1:", ":1", "12:4"}) {
    std::int32_t v = 0;
    EXPECT_FALSE(TryTextToInt32(std::string(text).c_str(), v)) << text;
  }
}

// Decimals of every length of integer and fraction around the eight-digit
// steps, and timestamps at the edges of the calendar and of the fraction:
// taken, with the general readers' result.
TEST(FastText, EdgesOfTheEightCharacterSteps) {
  const std::string digits = "98765432109876543210";
  for (std::size_t integer = 1; integer <= digits.size(); ++integer) {
    for (std::size_t fraction = 0; fraction <= digits.size(); ++fraction) {
      std::string text = digits.substr(0, integer);
      if (fraction) text += "." + digits.substr(digits.size() - fraction);
      for (const std::string& t : {text, "-" + text}) {
        TBcd fast{};
        ASSERT_TRUE(TryTextToBcd(t, fast)) << t;
        EXPECT_TRUE(SameBcd(fast, testing::ValueOf(TextToBcd(t)))) << t;
      }
    }
  }
  struct StampCase {
    const char* text;
    bool taken;
    std::uint32_t milliseconds;
  } const stamps[] = {
      {"2000-02-29 00:00:00", true, 0},   // divisible by 400: leap
      {"1900-02-29 00:00:00", false, 0},  // by 100 only: not leap
      {"2024-02-29 00:00:00", true, 0},          {"2024-04-30 00:00:00", true, 0},
      {"2024-04-31 00:00:00", false, 0},         {"2024-12-31 23:59:59", true, 0},
      {"2024-01-00 00:00:00", false, 0},         {"2024-00-10 00:00:00", false, 0},
      {"2024-01-32 00:00:00", false, 0},         {"2024-01-01 00:00:00.1", true, 100},
      {"2024-01-01 00:00:00.12", true, 120},     {"2024-01-01 00:00:00.123", true, 123},
      {"2024-01-01 00:00:00.0009", true, 0},     {"2024-01-01 00:00:00.999999", true, 999},
      {"2024-01-01 00:00:00.1234567", false, 0}, {"2024-01-01 00:00:00,5", false, 0},
  };
  for (const StampCase& c : stamps) {
    TSQLTimeStamp fast{}, general{};
    ASSERT_EQ(TryTextToTimeStamp(c.text, fast), c.taken) << c.text;
    if (!c.taken) continue;
    EXPECT_EQ(fast.Fractions, c.milliseconds) << c.text;
    ASSERT_EQ(TextToTimeStamp(c.text, general), DateTimeFault::kNone) << c.text;
    EXPECT_TRUE(SameStamp(fast, general)) << c.text;
  }
}

// Random texts near the plain forms: whatever the fast readers take, the
// general ones take with the same result.
TEST(FastText, AgreesWithTheGeneralReadersOnNearbyTexts) {
  std::mt19937 random(18);
  const std::string alphabet = "0123456789-.: +";
  auto mutate = [&](std::string text) {
    int edits = static_cast<int>(random() % 3);
    for (int e = 0; e < edits && !text.empty(); ++e) {
      text[random() % text.size()] = alphabet[random() % alphabet.size()];
    }
    return text;
  };
  for (int round = 0; round < 20000; ++round) {
    std::string number = mutate(std::to_string(static_cast<std::int32_t>(random())) + ".25");
    TBcd fast{};
    if (TryTextToBcd(number, fast)) {
      EXPECT_TRUE(SameBcd(fast, testing::ValueOf(TextToBcd(number)))) << number;
    }
    std::string integer = mutate(std::to_string(static_cast<std::int32_t>(random())));
    std::int32_t v = 0;
    if (TryTextToInt32(integer.c_str(), v)) {
      EXPECT_EQ(v, testing::ValueOf(TextToInteger(integer))) << integer;
    }
    std::string stamp = mutate("2024-02-29 13:45:59.125");
    TSQLTimeStamp a{}, b{};
    if (TryTextToTimeStamp(stamp, a)) {
      ASSERT_EQ(TextToTimeStamp(stamp, b), DateTimeFault::kNone) << stamp;
      EXPECT_TRUE(SameStamp(a, b)) << stamp;
    }
  }
}

}  // namespace
}  // namespace bwk
