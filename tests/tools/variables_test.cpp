// The shell's variables in statements and meta commands, as psql puts them in.
#include "tools/dbxsql/variables.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace bwk::dbxsql {
namespace {

// The values hold the characters that need care when quoted: a single quote, a backslash, and
// double quotes with a space.
const std::map<std::string, std::string> kVariables = {
    {"v", "it's"}, {"b", "a\\b"}, {"id", "My \"T\""}, {"n", "42"}};

// A null result means the variable is not set, and its reference then stays in the text as
// written.
const std::string* Lookup(const std::string& name) {
  const auto found = kVariables.find(name);
  return found == kVariables.end() ? nullptr : &found->second;
}

TEST(Variables, InStatements) {
  // :n goes in raw, :'v' as a literal and :"id" as a name, with inner quotes doubled. A backslash
  // calls for the E form, and the space before it keeps the E from joining a preceding word.
  // Nothing is replaced in literals, comments or dollar quotes, and "::" is a cast.
  const struct {
    const char* sql;
    const char* expected;
  } cases[] = {
      {"select :n", "select 42"},
      {"select :'v'", "select 'it''s'"},
      {"select :'b'", "select  E'a\\\\b'"},
      {"select * from :\"id\"", "select * from \"My \"\"T\"\"\""},
      {"select :unknown, :'unknown'", "select :unknown, :'unknown'"},
      {"select 1::int, x::text", "select 1::int, x::text"},
      {"select ':n', \":n\", E'\\':n'", "select ':n', \":n\", E'\\':n'"},
      {"select 1 -- :n\n, :n", "select 1 -- :n\n, 42"},
      {"select /* :n /* :n */ :n */ :n", "select /* :n /* :n */ :n */ 42"},
      {"select $$ :n $$, $t$ :n $t$, $1", "select $$ :n $$, $t$ :n $t$, $1"},
      {"select :n:n", "select 4242"},
  };
  for (const auto& c : cases) EXPECT_EQ(SubstituteSqlVariables(c.sql, Lookup), c.expected) << c.sql;
}

TEST(Variables, InMetaCommandWords) {
  // Single quotes are removed and their escapes read, while double quotes stay. A value with a
  // space, as :id has, remains one word.
  const struct {
    const char* arguments;
    std::vector<std::string> expected;
  } cases[] = {
      {"a  'b c'  \"d e\"", {"a", "b c", "\"d e\""}},
      {"'it''s' 'a\\nb' ''", {"it's", "a\nb", ""}},
      {":v :'v' :\"v\" x:n ':n'", {"it's", "'it''s'", "\"it's\"", "x42", ":n"}},
      {":id", {"My \"T\""}},
      {":unknown", {":unknown"}},
  };
  for (const auto& c : cases) EXPECT_EQ(MetaWords(c.arguments, Lookup), c.expected) << c.arguments;
}

TEST(Variables, Names) {
  EXPECT_TRUE(IsVariableName("a_1"));
  EXPECT_FALSE(IsVariableName(""));
  EXPECT_FALSE(IsVariableName("a-b"));
}

}  // namespace
}  // namespace bwk::dbxsql
