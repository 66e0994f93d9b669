// How a host's object name becomes the condition of a catalogue statement:
// its parts, quoting, and the search-path rule of an unqualified name.
#include "session/name_match.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bwk {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A string literal of `text`, its quotes doubled.
std::string Quoted(const std::string& text) {
  // Only the single quote is doubled and a backslash passes through unchanged, so it's becomes
  // 'it''s' and an empty text becomes ''.
  std::string out = "'";
  for (char c : text) out += c == '\'' ? "''" : std::string(1, c);
  return out + "'";
}

// Lowercases byte by byte with the C library. The cast to unsigned char is needed because
// std::tolower is undefined for negative values, which bytes above 0x7F give where char is signed.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Fixes every argument but the name, so the expected texts below can spell out the alias c and the
// column n.nspname. The marker test passes the same arguments, which makes its result comparable
// with this one.
std::string Condition(const char* name) {
  return NameCondition(name, kRelationNames, "c", "n.nspname", Quoted, Lower);
}

// The flag beside each text records whether the part was quoted, which later decides between an
// exact match and a match in several spellings. Empty parts are kept: "s1." gives two parts, the
// second empty, and an empty name gives one empty part rather than none.
TEST(SplitQualifiedName, SplitsAtDotsOutsideQuotes) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, bool>> parts;  // text, quoted
  } cases[] = {
      {"dup", {{"dup", false}}},
      {"s1.dup", {{"s1", false}, {"dup", false}}},
      {"\"My Schema\".\"Mixed.Case\"", {{"My Schema", true}, {"Mixed.Case", true}}},
      {"\"say \"\"hi\"\"\"", {{"say \"hi\"", true}}},
      {"db.s1.t", {{"db", false}, {"s1", false}, {"t", false}}},
      {"s1.", {{"s1", false}, {"", false}}},
      {"", {{"", false}}},
      {"it's\\", {{"it's\\", false}}},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<std::string, bool>> got;
    for (const auto& part : SplitQualifiedName(c.name)) got.emplace_back(part.Text, part.Quoted);
    EXPECT_EQ(got, c.parts) << c.name;
  }
}

// A name may have up to three parts: database, schema and object. Both extremes still give a
// complete boolean expression, so a statement can place the result after "where" or "and" without
// a special case.
TEST(NameCondition, NullMeansEveryObjectAndTooManyPartsNone) {
  EXPECT_EQ(Condition(nullptr), "true");
  EXPECT_EQ(Condition("a.b.c.d"), "false");
}

// An unquoted name is compared in three forms: as sent, lowercased by the callback, and lowercased
// by the server. This name holds neither "_" nor "%", and comparing the whole text shows that no
// pattern branch is added.
TEST(NameCondition, AnUnqualifiedNameMeansWhatTheSearchPathFinds) {
  // What the path finds by the name is what the name means, and only that.
  EXPECT_EQ(Condition("MixedCase"),
            "((c.relname in ('MixedCase', 'mixedcase', pg_catalog.lower('MixedCase')) and "
            "pg_catalog.pg_table_is_visible(c.oid)))");
}

// The underscore makes the name a possible pattern, yet it is first tried as a plain name. The
// "not exists" subquery repeats that first test under its own alias v, so the pattern branch
// applies only when the search path finds no such object.
TEST(NameCondition, AnUnqualifiedPatternMatchesEverySchemaWhenThePathFindsNothing) {
  const std::string sql = Condition("Mixed_Case");
  EXPECT_THAT(sql, HasSubstr("((c.relname in ('Mixed_Case', 'mixed_case', "
                             "pg_catalog.lower('Mixed_Case')) and "
                             "pg_catalog.pg_table_is_visible(c.oid)) or (not exists (select 1 "
                             "from pg_catalog.pg_class v where v.relname in ('Mixed_Case', "
                             "'mixed_case', pg_catalog.lower('Mixed_Case')) and "
                             "pg_catalog.pg_table_is_visible(v.oid)) and (c.relname in"));
  EXPECT_THAT(sql, HasSubstr("c.relname operator(pg_catalog.~~) 'Mixed_Case' or c.relname "
                             "operator(pg_catalog.~~) 'mixed_case' or"));
  // With no condition on the schema column, the pattern branch reaches every schema.
  EXPECT_THAT(sql, Not(HasSubstr("nspname")));
  EXPECT_THAT(Condition("all%"), HasSubstr("operator(pg_catalog.~~) 'all%'"));
}

// Quoting turns off both the other spellings and the pattern branch, so the "%" in "all%" is an
// ordinary character here.
TEST(NameCondition, AQuotedPartMatchesExactly) {
  const std::string sql = Condition("\"MixedCase\"");
  EXPECT_EQ(sql, "((c.relname = 'MixedCase' and pg_catalog.pg_table_is_visible(c.oid)))");
  EXPECT_EQ(Condition("\"all%\""),
            "((c.relname = 'all%' and pg_catalog.pg_table_is_visible(c.oid)))");
  EXPECT_THAT(sql, Not(HasSubstr("mixedcase")));
  EXPECT_THAT(sql, Not(HasSubstr("~~")));
}

// Each part follows its own quoting: S1 is compared in three forms while "Dup" must match exactly.
// A given schema replaces the visibility test, and a third part in front is compared with the
// current database.
TEST(NameCondition, QualifiedNamesMatchTheSchemaAndNeedNoSearchPath) {
  const std::string two = Condition("S1.\"Dup\"");
  EXPECT_THAT(two, HasSubstr("n.nspname in ('S1', 's1', pg_catalog.lower('S1'))"));
  EXPECT_THAT(two, HasSubstr("and c.relname = 'Dup')"));
  EXPECT_THAT(two, Not(HasSubstr("visible")));
  const std::string three = Condition("db.s1.dup");
  EXPECT_THAT(three, HasSubstr("pg_catalog.current_database() in ('db'"));
  EXPECT_THAT(three, HasSubstr("n.nspname in ('s1'"));
}

// The kind of name selects the catalogue, its name column and the visibility function together.
// The second name, it_s, is there because only a possible pattern produces the subquery that reads
// pg_proc.
TEST(NameCondition, TextsAreEscapedAndFunctionsUseTheirOwnCatalogue) {
  const std::string sql = NameCondition("it's", kFunctionNames, "p", "n.nspname", Quoted, Lower);
  EXPECT_THAT(sql, HasSubstr("p.proname in ('it''s'"));
  EXPECT_THAT(NameCondition("it_s", kFunctionNames, "p", "n.nspname", Quoted, Lower),
              HasSubstr("from pg_catalog.pg_proc v where v.proname in ('it_s'"));
  EXPECT_THAT(sql, HasSubstr("pg_catalog.pg_function_is_visible(p.oid)"));
  EXPECT_THAT(sql, Not(HasSubstr("'it's'")));
}

// Written as parameter markers, every place of a text gets a marker of its
// own, numbered in the order of the statement, and the value recorded for
// each marker is the text (or its lowercase form) that place compares with,
// as the literals are written.
TEST(NameCondition, MarkersStandWhereTheLiteralsWouldAndCarryTheirTexts) {
  // The names cover a possible pattern, a quoted name, two and three parts, and a text with a
  // quote. None contains "$", so a dollar sign in the built text can only begin a marker.
  for (const char* name : {"Mixed_Case", "\"Q\"", "S1.\"Dup\"", "db.S1.t%", "it's"}) {
    std::vector<std::string> values;
    // The callback numbers markers in the order it is called, so the numbers follow the text only
    // if the condition asks for its texts from left to right.
    const std::string marked = NameCondition(
        name, kRelationNames, "c", "n.nspname",
        [&values](const std::string& text) {
          values.push_back(text);
          return "$" + std::to_string(values.size());
        },
        Lower);
    std::string filled = marked;
    // Replacing "$1" first would also hit the start of "$12". Counting down to 1 also keeps the
    // unsigned n from wrapping below zero.
    for (std::size_t n = values.size(); n >= 1; --n) {  // $12 before $1
      const std::string marker = "$" + std::to_string(n);
      const std::size_t at = filled.find(marker);
      ASSERT_NE(at, std::string::npos) << name << ": " << marker;
      // A second occurrence would mean that two places share one marker.
      EXPECT_EQ(filled.find(marker, at + 1), std::string::npos) << name << ": " << marker;
      filled.replace(at, marker.size(), Quoted(values[n - 1]));
    }
    EXPECT_EQ(filled, Condition(name)) << name;
    std::vector<std::size_t> order;  // the markers' numbers as the text reads
    for (std::size_t at = marked.find('$'); at != std::string::npos;
         at = marked.find('$', at + 1)) {
      // std::stoul stops at the first character that is not a digit, so the rest of the statement
      // after the marker does no harm.
      order.push_back(std::stoul(marked.substr(at + 1)));
    }
    ASSERT_EQ(order.size(), values.size()) << name;
    // Filling in the values by number would succeed even with markers out of order, so the order
    // needs this check of its own.
    for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], i + 1) << name;
  }
}

}  // namespace
}  // namespace bwk
