/*
 * Checks that TextToBoolean takes just "t" and "f" and refuses other spellings with a message that
 * quotes them.
 */
#include "convert/boolean_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/unit/result_value.h"

namespace bwk {
namespace {

TEST(BooleanTextTest, ReadsTheServerLetters) {
  EXPECT_TRUE(testing::ValueOf(TextToBoolean("t")));
  Result<bool> f = TextToBoolean("f");
  // Reading the value is valid only after success, so a failure stops here.
  ASSERT_TRUE(f.Ok());
  EXPECT_FALSE(*f);
}

TEST(BooleanTextTest, RejectsEveryOtherTextWithItsMessage) {
  for (std::string text : {"", "1", "0", "true", "false", "T", "F", "t ", "tt"}) {
    EXPECT_EQ(testing::FailureOf(TextToBoolean(text)), "Invalid boolean value [" + text + "].");
  }
}

}  // namespace
}  // namespace bwk
