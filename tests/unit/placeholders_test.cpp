// The one reading of "%s" formats that messages, conversion errors and the
// catalogue statements share.
#include "common/placeholders.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "common/messages.h"
#include "convert/convert_error.h"

namespace bwk {
namespace {

TEST(FillPlaceholders, ReplacesPlaceholdersInOrderAndInsertsTextsUnscanned) {
  EXPECT_EQ(FillPlaceholders("a '%s' b %s c %% d", {"x%sy", "50%%"}), "a 'x%sy' b 50%% c % d");
  EXPECT_EQ(FillPlaceholders("no placeholder", {}), "no placeholder");
  EXPECT_EQ(FillPlaceholders("%d and a trailing %", {}), "%d and a trailing %");
  EXPECT_EQ(FillPlaceholders("%s", {""}), "");
}

TEST(FillPlaceholders, RefusesAWrongNumberOfTexts) {
  EXPECT_THROW(FillPlaceholders("%s %s", {"one"}), std::logic_error);
  EXPECT_THROW(FillPlaceholders("%s", {"one", "two"}), std::logic_error);
}

TEST(FillPlaceholders, MessagesAndConversionErrorsTakeTheTextAsItIs) {
  EXPECT_EQ(FormatMessage(kMsgBlobOpen, "50%s"), "Cannot open the specified blob [50%s].");
  EXPECT_EQ(ConvertFailure(kInvalidIntegerText, "%s%%").Message(),
            "'%s%%' is not a valid integer value");
}

}  // namespace
}  // namespace bwk
