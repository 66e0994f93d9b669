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

// A SQL_ASCII client receives the database's bytes as they are stored.
TEST(EncodingWidth, ReceivedCharactersOfASqlAsciiClientAreTheDatabases) {
  struct Case {
    const char* client;
    const char* server;
    int bytes;
  } cases[] = {{"SQL_ASCII", "UTF8", 4},   {"sql_ascii", "EUC_JP", 3},
               {"SQL_ASCII", "LATIN1", 1}, {"SQL_ASCII", "SQL_ASCII", 1},
               {"SQL_ASCII", "", 4},       {"LATIN1", "UTF8", 1},
               {"UTF8", "SQL_ASCII", 4}};
  for (const auto& c : cases) {
    EXPECT_EQ(MaxReceivedCharacterBytes(c.client, c.server), c.bytes)
        << c.client << "/" << c.server;
  }
}

}  // namespace
}  // namespace bwk
