#include "convert/boolean_text.h"

#include <gtest/gtest.h>

#include <string>

#include "common/errors.h"

namespace bwk {
namespace {

TEST(BooleanTextTest, ReadsTheServerLetters) {
  EXPECT_TRUE(TextToBoolean("t"));
  EXPECT_FALSE(TextToBoolean("f"));
}

TEST(BooleanTextTest, RejectsEveryOtherTextWithItsMessage) {
  for (std::string text : {"", "1", "0", "true", "false", "T", "F", "t ", "tt"}) {
    try {
      TextToBoolean(text);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const EConvertError& error) {
      EXPECT_EQ(error.what(), "Invalid boolean value [" + text + "].");
    }
  }
}

}  // namespace
}  // namespace bwk
