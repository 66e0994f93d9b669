// Types that no logical type holds faithfully — arrays, bit strings and
// intervals — are string columns carrying the server's text, as a type the
// driver does not map is.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/cursor_reader.h"
#include "tests/support/host.h"

namespace bwk::test {
namespace {

TEST(TextTypedValues, ArraysBitStringsAndIntervalsAreTheServersText) {
  const char* const expressions[] = {
      "B'1'::bit",
      "B'10110'::bit(5)",
      "B'101'::varbit",
      "B''::varbit",
      "array[1, 2, null]::int[]",
      "'{}'::int[]",
      "'{{1,2},{3,4}}'::int[]",
      "array[1.5, 'NaN', '-Infinity']::float8[]",
      "array[true, false]::bool[]",
      "array[1.50, -2]::numeric[]",
      "array['2003-05-17', '0044-03-15 BC']::date[]",
      R"(array['\x00ff'::bytea, '\x', null])",
      "array['ab', 'a,b']::char(4)[]",
      "array['x', 'y z', '\"']::text[]",
      "array['12:30:45+02']::timetz[]",
      "'02:03:04'::interval",
      "'1 day 02:03:04'::interval",
      "'-1 years -2 mons'::interval",
      "array['1 day']::interval[]",
  };
  PgSide side;
  auto conn = ConnectSuper();
  for (const char* expression : expressions) {
    SCOPED_TRACE(expression);
    auto cursor = Query(conn.get(), std::string("select ") + expression);
    ColumnDescription d = Describe(cursor.get(), 1);
    EXPECT_EQ(d.type, fldZSTRING);
    EXPECT_EQ(d.subtype, 0);
    ASSERT_EQ(cursor->next(), SQL_SUCCESS);
    EXPECT_EQ(ValueText(cursor.get(), 1), side.Value(std::string("select ") + expression));
  }
}

}  // namespace
}  // namespace bwk::test
