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

// A SQL_ASCII client receives the database's bytes as they are stored; any
// other client encoding is converted to unless it is the database's own.
TEST(EncodingWidth, ReceivedCharactersAndWhetherTheyAreConverted) {
  struct Case {
    const char* client;
    const char* server;
    int bytes;
    bool stored;
  } cases[] = {
      {"SQL_ASCII", "UTF8", 4, true},   {"sql_ascii", "EUC_JP", 3, true},
      {"SQL_ASCII", "LATIN1", 1, true}, {"SQL_ASCII", "SQL_ASCII", 1, true},
      {"SQL_ASCII", "", 4, true},       {"LATIN1", "UTF8", 1, false},
      {"UTF8", "LATIN1", 4, false},     {"UTF8", "utf8", 4, true},
      {"UTF8", "SQL_ASCII", 4, true},   {"EUC_JP", "UTF8", 3, false},
  };
  for (const auto& c : cases) {
    const ReceivedEncoding received = ReceivedEncodingOf(c.client, c.server);
    EXPECT_EQ(received.characterBytes, c.bytes) << c.client << "/" << c.server;
    EXPECT_EQ(received.storedBytes, c.stored) << c.client << "/" << c.server;
  }
}

}  // namespace
}  // namespace bwk
