/*
 * Runs statement texts through MayKeepPrepared, which decides from the first keyword, the number
 * of statements and the markers whether a prepared statement may be kept.
 */
#include "session/statement_reuse.h"

#include <gtest/gtest.h>

namespace bwk {
namespace {

// A closing ";" or one inside a literal starts no second statement, but "select 1; select 2" holds
// two and is not kept. Leading comments are skipped, while a leading "(" is not.
TEST(MayKeepPrepared, OnlyOnePlannedStatementIsKept) {
  struct Case {
    const char* text;
    // Without values, an unquoted "$1" rules the statement out; in '$1' it is plain text.
    bool hasValues;
    bool kept;
  } cases[] = {
      {"select * from t where id = $1", true, true},
      {"  /* why */ SELECT 1", false, true},
      {"insert into t values ($1)", true, true},
      {"update t set a = 1", false, true},
      {"delete from t", false, true},
      {"with x as (select 1) select * from x", false, true},
      {"values (1), (2)", false, true},
      {"table t", false, true},
      {"select 1;", false, true},
      {"select ';' as semi", false, true},
      {"select 1; select 2", false, false},
      {"select $1", false, false},
      {"select '$1'", false, true},
      {"begin", false, false},
      {"commit", false, false},
      {"set search_path = x", false, false},
      {"show datestyle", false, false},
      {"copy t to stdout", false, false},
      {"create table t (a int)", false, false},
      {"deallocate all", false, false},
      {"discard all", false, false},
      {"explain select 1", false, false},
      {"(select 1)", false, false},
      {"", false, false},
      {"-- nothing", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MayKeepPrepared(c.text, c.hasValues, MarkerSyntax{}), c.kept) << c.text;
  }
}

}  // namespace
}  // namespace bwk
