// The getters' one-pass readers agree with the general conversions on every
// text they take, take the server's plain output, and leave every unusual
// form to the general readers.
#include "convert/fast_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "common/errors.h"
#include "convert/bcd_text.h"
#include "convert/datetime_text.h"
#include "convert/integer_text.h"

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
    ASSERT_TRUE(TryTextToInt32(text, v)) << text;
    EXPECT_EQ(v, TextToInteger(text)) << text;
  }
  for (const char* text : {"0", "-0", "0.00", "-0.50", "12345.67", "007.10", "-99999999.99",
                           "1234567890123456789012345678901234567890123456789012345678901234"}) {
    TBcd v{};
    ASSERT_TRUE(TryTextToBcd(text, v)) << text;
    EXPECT_TRUE(SameBcd(v, TextToBcd(text))) << text;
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
    EXPECT_FALSE(TryTextToInt32(text, i)) << text;
  }
  TBcd b{};
  for (const char* text : {"", "-", "+1", "1.", ".5", "1e5", "NaN", "1.2.3", " 1",
                           "12345678901234567890123456789012345678901234567890123456789012345"}) {
    EXPECT_FALSE(TryTextToBcd(text, b)) << text;
  }
  TSQLTimeStamp t{};
  for (const char* text :
       {"2024-02-30 00:00:00", "2023-02-29 00:00:00", "0000-01-01 00:00:00", "2024-01-01 24:00:00",
        "2024-13-01 00:00:00", "2024-01-01 00:60:00", "2024-01-01 00:00:00+02",
        "2024-01-01 00:00:00 BC", "12024-01-01 00:00:00", "2024-01-01 00:00:00.",
        "2024-01-01 00:00:00.1234567", "infinity", "2024-01-01", "2024-01-01T00:00:00",
        "2024-1-01 00:00:00"}) {
    EXPECT_FALSE(TryTextToTimeStamp(text, t)) << text;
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
      EXPECT_TRUE(SameBcd(fast, TextToBcd(number))) << number;
    }
    std::string integer = mutate(std::to_string(static_cast<std::int32_t>(random())));
    std::int32_t v = 0;
    if (TryTextToInt32(integer, v)) {
      EXPECT_EQ(v, TextToInteger(integer)) << integer;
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
