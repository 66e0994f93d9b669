#include "convert/encoding_width.h"

#include <gtest/gtest.h>

namespace bwk {
namespace {

TEST(EncodingWidth, WidestCharacterOfEachKind) {
  struct Case {
    const char* encoding;
    int bytes;
  } cases[] = {{"UTF8", 4},   {"utf8", 4}, {"SQL_ASCII", 1}, {"LATIN1", 1}, {"WIN1252", 1},
               {"EUC_JP", 3}, {"SJIS", 2}, {"GB18030", 4},   {"", 4},       {"NEW_ONE", 4}};
  for (const auto& c : cases) EXPECT_EQ(MaxCharacterBytes(c.encoding), c.bytes) << c.encoding;
}

}  // namespace
}  // namespace bwk
