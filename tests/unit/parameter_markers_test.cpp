#include "convert/parameter_markers.h"

#include <gtest/gtest.h>

#include <string>

namespace bwk {
namespace {

struct MarkerCase {
  std::size_t markers;
  std::string sql;
  std::string numbered;  // NumberParameterMarkers with standard strings
};

const MarkerCase kCases[] = {
    {0, "", ""},
    {0, "select 1", "select 1"},
    {1, "?", "$1"},
    {2, "select * from t where a = ? and b = ?", "select * from t where a = $1 and b = $2"},
    {3, "insert into t values (?,?,?)", "insert into t values ($1,$2,$3)"},
    {2, "select ?::int, ?::text", "select $1::int, $2::text"},
    // Literals, quoted identifiers and comments keep their question marks.
    {1, "select '?', ?", "select '?', $1"},
    {1, "select 'it''s ?', ?", "select 'it''s ?', $1"},
    {1, "select E'\\'?', ?", "select E'\\'?', $1"},
    {1, "select e'\\\\', ?", "select e'\\\\', $1"},
    {1, "select B'0?', X'?', U&'?', N'?', ?", "select B'0?', X'?', U&'?', N'?', $1"},
    {1, "select \"?col\", \"a\"\"?\", U&\"?\" from t where x = ?",
     "select \"?col\", \"a\"\"?\", U&\"?\" from t where x = $1"},
    {1, "select $$?$$, $tag$ ? $x$ ? $tag$, ?", "select $$?$$, $tag$ ? $x$ ? $tag$, $1"},
    {1, "select $a$ $b$ ? $a$ ?", "select $a$ $b$ ? $a$ $1"},
    {1, "select 1 -- ?\n, ?", "select 1 -- ?\n, $1"},
    {1, "select 1 -- ?\r?", "select 1 -- ?\r$1"},
    {1, "select /* ? /* ? */ ? */ ?", "select /* ? /* ? */ ? */ $1"},
    {1, "select 2 */ ?", "select 2 */ $1"},
    // A plain literal reads no backslash escape with standard strings.
    {1, "select '\\' , ?", "select '\\' , $1"},
    // Where a word ends: "time" is a word, so its quote opens a plain
    // literal; "e" after a digit begins a token and opens an escape literal.
    {1, "select time'\\' ?", "select time'\\' $1"},
    {1, "select 1e'\\'?' ?", "select 1e'\\'?' $1"},
    // "$" inside a word belongs to the word; "$1" is a numbered parameter,
    // not a dollar quote; a lone "$" opens nothing.
    {2, "select a$b$ ?, $1, $ ?", "select a$b$ $1, $1, $ $2"},
    {1, "select $1$ ? $1$", "select $1$ $1 $1$"},
    // Blanks keep a number a token of its own.
    {1, "select a?b", "select a $1 b"},
    {1, "select 1?2", "select 1 $1 2"},
    {2, "select ??", "select $1 $2"},
    {1, "select _?$", "select _ $1 $"},
    {1, "select ?::int", "select $1::int"},
    {1, "select \xC3\xA9?", "select \xC3\xA9 $1"},
    // Operators that contain a question mark are markers too.
    {4, "select data ? 'k', data ?| array['a'], data ?& ?",
     "select data $1 'k', data $2| array['a'], data $3& $4"},
    // Unterminated literals, identifiers, quotes and comments run to the end.
    {1, "select ?, 'abc ?", "select $1, 'abc ?"},
    {1, "select ?, \"abc ?", "select $1, \"abc ?"},
    {1, "select ?, $q$ abc ?", "select $1, $q$ abc ?"},
    {1, "select ?, /* /* */ ?", "select $1, /* /* */ ?"},
    {1, "select ?, E'\\", "select $1, E'\\"},
};

TEST(ParameterMarkers, NumbersOnlyRealMarkers) {
  for (const MarkerCase& c : kCases) {
    EXPECT_EQ(NumberParameterMarkers(c.sql), c.numbered) << c.sql;
    EXPECT_EQ(CountParameterMarkers(c.sql), c.markers) << c.sql;
  }
}

TEST(ParameterMarkers, OffsetsPointAtTheMarkers) {
  std::string sql = "select '?', ? from \"?\" where a = ? -- ?";
  std::vector<std::size_t> expected = {12, 33};
  EXPECT_EQ(FindParameterMarkers(sql), expected);
}

TEST(ParameterMarkers, NumberedParametersWhereTheServerReadsThem) {
  constexpr std::size_t kNone = std::string_view::npos;
  const struct {
    const char* sql;
    std::size_t at;
  } cases[] = {
      {"select $1::text, ?::text", 7},
      {"select ?, $12", 10},
      {"select ?, $2, $1", 10},
      {"select $$ $1 $$, ?", kNone},    // in a dollar quote
      {"select $q$ $1 $q$, ?", kNone},  // in a tagged one
      {"select '$1', \"$1\", ?", kNone},
      {"select E'\\'$1', ?", kNone},
      {"select a$1, ?", kNone},  // part of a word
      {"select ? -- $1", kNone},
      {"select ? /* $1 */", kNone},
      {"select $, $a, ?", kNone},
      {"select $1$ x", 7},  // no dollar quote: a tag never begins with a digit
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindNumberedParameter(c.sql), c.at) << c.sql;
  }
  // Without standard strings a backslash hides the quote and what follows.
  EXPECT_EQ(FindNumberedParameter("select 'a\\' , $1"), 14u);
  EXPECT_EQ(FindNumberedParameter("select 'a\\' , $1", {.standardConformingStrings = false}),
            kNone);
}

TEST(ParameterMarkers, PlainLiteralsEscapeWithoutStandardStrings) {
  MarkerSyntax old{.standardConformingStrings = false};
  struct {
    std::string sql;
    std::size_t standard;
    std::size_t escaping;
  } const cases[] = {
      {"select '\\'?', ?", 1, 1},   // '\'?' is one literal when escaping
      {"select '\\' , ?", 1, 0},    // and the escaped quote swallows the rest
      {"select 'a\\\\', ?", 1, 1},  // an escaped backslash ends nothing
      {"select B'\\', ?", 1, 1},    // bit strings never escape
      {"select U&'\\', ?", 1, 1},   // nor do Unicode literals
      {"select \"\\\", ?", 1, 1},   // nor quoted identifiers
      {"select $$\\$$, ?", 1, 1},   // nor dollar quotes
      {"select E'\\', ?", 0, 0},    // escape literals always do
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CountParameterMarkers(c.sql), c.standard) << c.sql;
    EXPECT_EQ(CountParameterMarkers(c.sql, old), c.escaping) << c.sql;
  }
}

TEST(StatementText, SeveralStatementsOnlyWhereAStatementFollowsAnEnd) {
  MarkerSyntax old{.standardConformingStrings = false};
  const struct {
    const char* sql;
    bool several;
  } cases[] = {
      {"select 1", false},
      {"select 1; \n", false},
      {"select 1;;", false},
      {"select 1; -- done", false},
      {"select 1; /* done; select 2 */", false},
      {"alter table t add b int; select 1", true},
      {"select 1;select 2", true},
      {"select ';'", false},
      {"select \";\" from t", false},
      {"select $$;$$, $t$ ; $t$", false},
      {"select 1 -- ; select 2", false},
      {"select 1; (select 2)", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HoldsSeveralStatements(c.sql), c.several) << c.sql;
  }
  // Without standard strings a backslash hides the quote and the ";".
  EXPECT_FALSE(HoldsSeveralStatements("select 'a\\'; select 2'", old));
  EXPECT_TRUE(HoldsSeveralStatements("select 'a\\'; select 2'"));
}

TEST(StatementText, LastStatementStartsAfterTheLastEnd) {
  MarkerSyntax old{.standardConformingStrings = false};
  const struct {
    const char* sql;
    std::size_t start;
  } cases[] = {
      {"commit", 0},           {"commit;", 0},   {"commit; -- done;", 0},
      {"begin; rollback", 7},  {"a;b;  c;;", 6}, {"select ';'; /* ; */ end", 20},
      {"select $$;$$; x", 14},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LastStatementStart(c.sql), c.start) << c.sql;
  }
  // Without standard strings a backslash hides the quote and the ";".
  EXPECT_EQ(LastStatementStart("select 'a\\'; commit'", old), 0u);
  EXPECT_EQ(LastStatementStart("select 'a\\'; commit'"), 13u);
}

}  // namespace
}  // namespace bwk
