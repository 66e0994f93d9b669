#include "session/schema_cache.h"

#include <gtest/gtest.h>

#include "session/row_stream.h"

namespace bwk {
namespace {

TEST(SchemaCache, SchemaChangingTags) {
  struct Case {
    const char* tag;
    bool changes;
  } cases[] = {{"CREATE TABLE", true}, {"ALTER TABLE", true}, {"DROP TYPE", true},
               {"COMMENT", true},      {"ROLLBACK", true},    {"SELECT 3", false},
               {"INSERT 0 1", false},  {"COMMIT", false},     {"", false},
               {nullptr, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(IsSchemaChangingTag(c.tag), c.changes) << (c.tag ? c.tag : "null");
  }
}

TEST(RowStream, StreamsEverySingleStatement) {
  // Any one statement streams, whatever it does; a text of several is read
  // whole, as only the last statement's rows would be reported.
  struct Case {
    const char* sql;
    bool applies;
  } cases[] = {{"select 1", true},
               {"  SELECT * from t;", true},
               {"with x as (insert into t values (1) returning *) select * from x", true},
               {"insert into t values (1) returning a", true},
               {"select 1 into t2", true},
               {"select 1; select 2", false},
               {"insert into t values (1); select 2", false},
               {"select ';' as semicolon", true}};
  for (const auto& c : cases) EXPECT_EQ(RowStream::Applies(c.sql, {}), c.applies) << c.sql;
  // Read by characters of the client encoding: SJIS ソ (0x83 0x5C) escapes
  // nothing, so the ";" after its literal ends a statement.
  const MarkerSyntax sjis{.characters = CharacterRule::kSjis};
  EXPECT_FALSE(RowStream::Applies("select E'\x83\x5C'; select 2", sjis));
}

}  // namespace
}  // namespace bwk
