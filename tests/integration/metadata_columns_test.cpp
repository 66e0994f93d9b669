// getColumns: which columns a table and column pattern select, what each
// row says about its column, and that no system column is listed but a real
// row oid.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/integration/metadata_support.h"

namespace bwk::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// "table.column" of each row.
std::set<std::string> Listed(const std::vector<Row>& rows) {
  // Rows go into a set, so neither their order nor a repeated row shows in the result. A row
  // without TABLE_NAME or COLUMN_NAME makes at() throw, which fails the test.
  std::set<std::string> listed;
  for (const auto& row : rows) listed.insert(row.at("TABLE_NAME") + "." + row.at("COLUMN_NAME"));
  return listed;
}

// One call of getColumns and the "table.column" names it must list, no more and no fewer. A table
// pattern is required here, since the trace text is built from it; a null column pattern leaves
// the columns unfiltered.
struct ColumnsCase {
  const char* table;
  const char* column;
  // Bits that are or'ed together: a column is listed when it fits at least one of them and also
  // fits both patterns.
  std::uint32_t mask;
  std::set<std::string> expected;
};

TEST(GetColumns, PatternsAndMasksSelectColumns) {
  auto conn = ConnectMeta();
  auto meta = MetaDataOf(conn.get());
  // The table pattern META_SERIAL finds meta_serial, but the column pattern ID does not find id,
  // so letter case counts for columns. For "%i%" with both masks, the two masks alone give
  // meta_serial.id, meta_ident.id, meta_serial.name and meta_ident.flag; the last two have no "i"
  // and drop out. Both views fit "meta%view", yet no view column is listed. The literal
  // "meta\\\\slash" is the pattern meta\\slash, in which the escaped backslash stands for one
  // backslash in the table's name.
  const ColumnsCase cases[] = {
      {"meta%", nullptr, colRowId, {}},
      {"meta%", nullptr, colRowVersion, {}},
      {"meta%", nullptr, colAutoIncrement, {"meta_serial.id", "meta_ident.id"}},
      {"meta%", nullptr, colDefault, {"meta_serial.id", "meta_serial.name", "meta_ident.flag"}},
      {"meta%", "%i%", colAutoIncrement | colDefault, {"meta_serial.id", "meta_ident.id"}},
      {"META_SERIAL", "id", maskAny, {"meta_serial.id"}},
      {"meta_serial", "ID", maskAny, {}},
      {"meta_mixed", "MixedCol", maskAny, {"meta_mixed.MixedCol"}},
      {"meta_mixed", "mixedcol", maskAny, {}},
      {"meta_mixed", "%col", maskAny, {"meta_mixed.lowercol"}},
      {"meta_part", nullptr, maskAny, {"meta_part.id", "meta_part.at"}},
      {"meta%view", nullptr, maskAny, {}},
      {"meta'quote", "it's", maskAny, {"meta'quote.it's"}},
      {"meta\\\\slash", nullptr, maskAny, {"meta\\slash.x"}},
      {"meta_serial", "", maskAny, {}},
      {"", nullptr, maskAny, {}},
  };
  // EXPECT_EQ does not stop the loop, so one run reports each case that fails, told apart by the
  // trace.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("table ") + c.table + " column " + (c.column ? c.column : "null") +
                 " mask " + std::to_string(c.mask));
    EXPECT_EQ(Listed(Columns(meta.get(), c.table, c.column, c.mask)), c.expected);
  }
}

TEST(GetColumns, RowsDescribeEachColumn) {
  auto conn = ConnectMeta();
  auto meta = MetaDataOf(conn.get());
  // Locals are destroyed in reverse order, so the cursor is let go before the metadata object and
  // the connection it came from.
  Held<ISQLCursor> cursor;
  ASSERT_EQ(meta->getColumns("meta_serial", nullptr, maskAny, cursor.Out()), SQL_SUCCESS)
      << ErrorText(meta.get());
  // ElementsAre fixes the number and the order of the result's columns. The row comparison further
  // down goes by column name and would not notice two columns that changed places.
  EXPECT_THAT(ColumnNames(cursor.get()),
              ElementsAre("RECNO", "CATALOG_NAME", "SCHEMA_NAME", "TABLE_NAME", "COLUMN_NAME",
                          "COLUMN_POSITION", "COLUMN_TYPE", "COLUMN_DATATYPE", "COLUMN_TYPENAME",
                          "COLUMN_SUBTYPE", "COLUMN_PRECISION", "COLUMN_SCALE", "COLUMN_LENGTH",
                          "COLUMN_NULLABLE"));
  auto rows = ReadRows(cursor.get());
  // The statement does not order its rows: compare them by position.
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    // Values arrive as text, so positions are turned into numbers first: as strings, "10" would
    // sort before "2".
    return std::stoi(a.at("COLUMN_POSITION")) < std::stoi(b.at("COLUMN_POSITION"));
  });
  // What one column's row must say, as text, because ReadRows gives each value as text.
  struct Expected {
    const char* name;
    const char* type;
    const char* typeName;
    const char* subtype;
    const char* precision;
    const char* scale;
    const char* length;
    const char* nullable;
  };
  // Listed in table order, because the index also gives the expected COLUMN_POSITION. Length is in
  // bytes for id (4) and cash (8), in characters for name (20) and code (3), and 0 for price and
  // note. Only price has a scale: ten digits, two of them after the point.
  const Expected expected[] = {
      {"id", "12", "int4", "0", "0", "0", "4", "0"},
      {"name", "8", "varchar", "0", "20", "0", "20", "0"},
      {"price", "0", "numeric", "0", "10", "2", "0", "1"},
      {"code", "0", "bpchar", "31", "3", "0", "3", "1"},
      {"cash", "0", "money", "21", "0", "0", "8", "1"},
      {"note", "0", "text", "0", "0", "0", "0", "1"},
  };
  // Must be fatal: the loop runs over the rows and would read past the end of the expected array
  // if there were more rows than entries.
  ASSERT_EQ(rows.size(), std::size(expected));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& e = expected[i];
    SCOPED_TRACE(e.name);
    // The type's oid is asked of the server by name, so that no oid has to be written into the
    // expectations.
    const std::string typeOid = SideValue(
        kMetaDatabase, std::string("select oid from pg_type where typname = '") + e.typeName + "'");
    // RECNO is compared with itself, since it numbers the rows in the order they were returned and
    // the sort above may have moved them; RecnoNumbersTheRowsOfTheResult checks its value.
    // Comparing whole rows also catches a column that is missing or added.
    EXPECT_EQ(rows[i], (Row{{"RECNO", rows[i].at("RECNO")},
                            {"CATALOG_NAME", kMetaDatabase},
                            {"SCHEMA_NAME", "public"},
                            {"TABLE_NAME", "meta_serial"},
                            {"COLUMN_NAME", e.name},
                            {"COLUMN_POSITION", std::to_string(i + 1)},
                            {"COLUMN_TYPE", e.type},
                            {"COLUMN_DATATYPE", typeOid},
                            {"COLUMN_TYPENAME", e.typeName},
                            {"COLUMN_SUBTYPE", e.subtype},
                            {"COLUMN_PRECISION", e.precision},
                            {"COLUMN_SCALE", e.scale},
                            {"COLUMN_LENGTH", e.length},
                            {"COLUMN_NULLABLE", e.nullable}}));
  }
}

// A column declared with a domain is listed under the domain's name with the
// sizes of the domain's declaration, as a cursor over the table describes it.
TEST(GetColumns, DomainColumnsHaveTheSizesOfTheirBaseType) {
  auto conn = ConnectMeta();
  auto meta = MetaDataOf(conn.get());
  // The pg_temp schema belongs to the session, so the domain goes away with the connection.
  // Without the prefix it would be created in a lasting schema and be in the way of the next run.
  Execute(conn.get(), "create domain pg_temp.meta_code as varchar(12)");
  Execute(conn.get(), "create domain pg_temp.meta_amount as numeric(9,3) not null");
  Execute(conn.get(), "create domain pg_temp.meta_flag as char(2)");
  // The column plain has the same varchar(12) without a domain. It must show the same sizes as
  // code and differ in the type name alone.
  Execute(conn.get(),
          "create temporary table meta_domains (code pg_temp.meta_code, amount "
          "pg_temp.meta_amount, flag pg_temp.meta_flag, plain varchar(12))");
  auto rows = Columns(meta.get(), "meta_domains", nullptr, maskAny);
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return std::stoi(a.at("COLUMN_POSITION")) < std::stoi(b.at("COLUMN_POSITION"));
  });
  struct Expected {
    const char* name;
    const char* typeName;
    const char* subtype;
    const char* precision;
    const char* scale;
    const char* length;
  };
  // The type name is the domain's, while the numbers come from the base type: numeric(9,3) gives
  // precision 9, scale 3 and length 0, and char(2) gives 2 for both precision and length.
  const Expected expected[] = {
      {"code", "meta_code", "0", "12", "0", "12"},
      {"amount", "meta_amount", "0", "9", "3", "0"},
      {"flag", "meta_flag", "31", "2", "0", "2"},
      {"plain", "varchar", "0", "12", "0", "12"},
  };
  // Fatal, because the loop below uses the row's index for the expectations and for the cursor's
  // columns.
  ASSERT_EQ(rows.size(), std::size(expected));
  Held<ISQLCommand> command;
  ASSERT_EQ(conn->getSQLCommand(command.Out()), SQL_SUCCESS);
  Held<ISQLCursor> cursor;
  // "select *" returns the columns in table order, which matches the rows sorted by position. The
  // table holds no rows, so whatever the cursor reports comes from the declarations and not from
  // data.
  ASSERT_EQ(command->executeImmediate("select * from meta_domains", cursor.Out()), SQL_SUCCESS)
      << ErrorText(command.get());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& e = expected[i];
    SCOPED_TRACE(e.name);
    EXPECT_EQ(rows[i].at("COLUMN_NAME"), e.name);
    EXPECT_EQ(rows[i].at("COLUMN_TYPENAME"), e.typeName);
    EXPECT_EQ(rows[i].at("COLUMN_SUBTYPE"), e.subtype);
    EXPECT_EQ(rows[i].at("COLUMN_PRECISION"), e.precision);
    EXPECT_EQ(rows[i].at("COLUMN_SCALE"), e.scale);
    EXPECT_EQ(rows[i].at("COLUMN_LENGTH"), e.length);
    // Cursor columns count from 1, the rows here from 0: row 0 (code) is cursor column 1.
    const auto column = static_cast<std::uint16_t>(i + 1);
    // getColumnType hands out type and subtype together; of the two, only the subtype is compared
    // below.
    std::uint16_t type = 0, subtype = 0;
    std::int16_t precision = 0, scale = 0;
    ASSERT_EQ(cursor->getColumnType(column, &type, &subtype), SQL_SUCCESS);
    ASSERT_EQ(cursor->getColumnPrecision(column, &precision), SQL_SUCCESS);
    ASSERT_EQ(cursor->getColumnScale(column, &scale), SQL_SUCCESS);
    // The cursor gives numbers and the expectations are text. Converting the numbers lets one
    // expected value check both getColumns and the cursor, so the two cannot drift apart
    // unnoticed.
    EXPECT_EQ(std::to_string(subtype), e.subtype);
    EXPECT_EQ(std::to_string(precision), e.precision);
    EXPECT_EQ(std::to_string(scale), e.scale);
  }
}

// An enum column, and one of a domain over an enum, is a string as long as
// the enum's longest label, in getColumns and in a cursor over the table
// alike, whichever labels the rows hold (not the 4 bytes an enum is stored
// in).
TEST(GetColumns, EnumColumnsAreAsLongAsTheirLongestLabel) {
  auto conn = ConnectMeta();
  auto meta = MetaDataOf(conn.get());
  // The labels have 4, 4 and 7 characters, so 7 is the size expected until a longer label is
  // added.
  Execute(conn.get(), "create type pg_temp.meta_state as enum ('open', 'paid', 'shipped')");
  Execute(conn.get(), "create domain pg_temp.meta_state_d as pg_temp.meta_state");
  Execute(conn.get(),
          "create temporary table meta_enums (s pg_temp.meta_state, d pg_temp.meta_state_d)");
  // Describes the table through both routes and compares them; contents serves only to name the
  // stage in a failure. The ASSERT macros return from this lambda, not from the test, so a fatal
  // failure in one stage still lets the next stages run.
  auto described = [&](const char* contents) {
    SCOPED_TRACE(contents);
    auto rows = Columns(meta.get(), "meta_enums", nullptr, maskAny);
    ASSERT_EQ(rows.size(), 2u);
    // Each call opens its own command and cursor, so the cursor describes the table as it is
    // filled at that stage.
    Held<ISQLCommand> command;
    ASSERT_EQ(conn->getSQLCommand(command.Out()), SQL_SUCCESS);
    Held<ISQLCursor> cursor;
    // The columns are named in table order, so a row's COLUMN_POSITION is also its column number
    // in this cursor. That is why the rows need no sorting here.
    ASSERT_EQ(command->executeImmediate("select s, d from meta_enums", cursor.Out()), SQL_SUCCESS)
        << ErrorText(command.get());
    for (const Row& row : rows) {
      SCOPED_TRACE(row.at("COLUMN_NAME"));
      EXPECT_EQ(row.at("COLUMN_LENGTH"), "7");
      EXPECT_EQ(row.at("COLUMN_PRECISION"), "7");
      const auto column = static_cast<std::uint16_t>(std::stoi(row.at("COLUMN_POSITION")));
      std::uint16_t type = 0, subtype = 0;
      std::uint32_t length = 0;
      std::int16_t precision = 0;
      ASSERT_EQ(cursor->getColumnType(column, &type, &subtype), SQL_SUCCESS);
      ASSERT_EQ(cursor->getColumnLength(column, &length), SQL_SUCCESS);
      ASSERT_EQ(cursor->getColumnPrecision(column, &precision), SQL_SUCCESS);
      EXPECT_EQ(type, fldZSTRING);
      // With the literal 7 checked above, this ties the cursor to the same number rather than to a
      // second constant.
      EXPECT_EQ(std::to_string(length), row.at("COLUMN_LENGTH"));
      EXPECT_EQ(std::to_string(precision), row.at("COLUMN_PRECISION"));
    }
  };
  // The three stages differ in data alone: no rows, then labels of 4 characters, then one of 7. A
  // length taken from the rows would give 4 at the second stage, where 7 is required.
  described("no rows");
  Execute(conn.get(), "insert into meta_enums values ('open', 'paid')");
  described("shorter labels only");
  Execute(conn.get(), "insert into meta_enums values ('shipped', 'shipped')");
  described("the longest label");
  // A label added since the cursor's type catalogue was loaded: getColumns
  // reads it, and the cursor is never shorter than a value it holds.
  Execute(conn.get(), "alter type pg_temp.meta_state add value 'returned_to_sender'");
  // The new label has 18 characters (8 + 1 + 2 + 1 + 6). This row must be there before the cursor
  // is opened, since it holds the value the cursor has to make room for. The described lambda
  // cannot be used from here on, as it expects 7.
  Execute(conn.get(), "insert into meta_enums values ('returned_to_sender', 'open')");
  // The column pattern "s" leaves out the domain column d, so exactly one row is expected.
  auto rows = Columns(meta.get(), "meta_enums", "s", maskAny);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("COLUMN_LENGTH"), "18");
  Held<ISQLCommand> command;
  ASSERT_EQ(conn->getSQLCommand(command.Out()), SQL_SUCCESS);
  Held<ISQLCursor> cursor;
  ASSERT_EQ(command->executeImmediate("select s from meta_enums", cursor.Out()), SQL_SUCCESS);
  std::uint32_t length = 0;
  ASSERT_EQ(cursor->getColumnLength(1, &length), SQL_SUCCESS);
  EXPECT_EQ(length, 18u);
}

// Precision and length come from a modifier only where it declares a size:
// characters of char(n) and varchar(n), bits of bit(n) and varbit(n), digits
// of numeric. The modifiers of an interval, a time, a timestamp or an array
// declare none.
TEST(GetColumns, PrecisionIsADeclaredSizeOnly) {
  auto conn = ConnectMeta();
  auto meta = MetaDataOf(conn.get());
  // Sized and unsized columns stand side by side: varbit(20) next to varbit, and the numbers in
  // interval(2), timestamp(6), time(5) and varchar(5)[] must not turn up as a precision.
  Execute(conn.get(),
          "create temporary table meta_sizes (b bit(10), vb varbit(20), vbn varbit, iv "
          "interval(2), ivd interval day to second(3), ts timestamp(6), t time(5), arr "
          "varchar(5)[], c char(4), n numeric(7,2))");
  auto rows = Columns(meta.get(), "meta_sizes", nullptr, maskAny);
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return std::stoi(a.at("COLUMN_POSITION")) < std::stoi(b.at("COLUMN_POSITION"));
  });
  struct Expected {
    const char* name;
    const char* precision;
    const char* scale;
    const char* length;
  };
  // Where a size is declared, length repeats it, in bits for b (10) and vb (20) and in characters
  // for c (4), except for numeric, whose length is 0. Interval, timestamp and time give their
  // storage size in bytes, 16, 8 and 8. The array and the unsized varbit give 0.
  const Expected expected[] = {
      {"b", "10", "0", "10"}, {"vb", "20", "0", "20"}, {"vbn", "0", "0", "0"},
      {"iv", "0", "0", "16"}, {"ivd", "0", "0", "16"}, {"ts", "0", "0", "8"},
      {"t", "0", "0", "8"},   {"arr", "0", "0", "0"},  {"c", "4", "0", "4"},
      {"n", "7", "2", "0"},
  };
  // Fatal for the sake of the indexing below, as in the tests above.
  ASSERT_EQ(rows.size(), std::size(expected));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& e = expected[i];
    SCOPED_TRACE(e.name);
    EXPECT_EQ(rows[i].at("COLUMN_NAME"), e.name);
    EXPECT_EQ(rows[i].at("COLUMN_PRECISION"), e.precision);
    EXPECT_EQ(rows[i].at("COLUMN_SCALE"), e.scale);
    EXPECT_EQ(rows[i].at("COLUMN_LENGTH"), e.length);
  }
}

TEST(GetColumns, RecnoNumbersTheRowsOfTheResult) {
  auto conn = ConnectMeta();
  auto meta = MetaDataOf(conn.get());
  // The filtered result must be numbered 1, 2, 3 without gaps too, so RECNO counts the rows that
  // are returned and not the columns looked at before the mask was applied.
  for (std::uint32_t mask : {maskAny, colDefault}) {
    const auto rows = Columns(meta.get(), "meta%", nullptr, mask);
    // An empty result would let the loop below pass without checking anything.
    ASSERT_THAT(rows, testing::Not(IsEmpty()));
    // Rows are taken as returned. Sorting them first, as the other tests do, would break the link
    // between index and RECNO.
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].at("RECNO"), std::to_string(i + 1)) << "mask " << mask;
    }
  }
}

TEST(GetColumns, ListNoSystemColumnOfAnyTable) {
  auto conn = ConnectMeta();
  auto meta = MetaDataOf(conn.get());
  // Null patterns and mask 0 filter nothing, so the tables of the whole database are covered and
  // not just those made for the tests.
  const auto rows = Columns(meta.get(), nullptr, nullptr, 0);
  ASSERT_THAT(rows, testing::Not(IsEmpty()));
  for (const auto& row : rows) {
    // PostgreSQL numbers a table's own columns from 1 and its system columns below 0, so the
    // position alone tells them apart.
    if (std::stoi(row.at("COLUMN_POSITION")) >= 1) continue;
    // Only a real row oid may stand below 1 (a table WITH OIDS, before 12).
    EXPECT_EQ(row.at("COLUMN_NAME"), "oid") << row.at("TABLE_NAME");
    EXPECT_EQ(row.at("COLUMN_POSITION"), "-2") << row.at("TABLE_NAME");
  }
}

TEST(GetColumns, ATableWithOidsListsItsRowOid) {
  auto conn = ConnectMeta();
  auto meta = MetaDataOf(conn.get());
  const int major = ServerMajor(meta.get());
  // Server 12 removed tables WITH OIDS, and the create statement below would fail there.
  // GTEST_SKIP returns from the test at once.
  if (major >= 12) GTEST_SKIP() << "server " << major << " has no tables WITH OIDS";
  Execute(conn.get(), "create temporary table meta_oids (x int default 1) with oids");
  const auto rows = Columns(meta.get(), "meta_oids", nullptr, 0);
  EXPECT_EQ(Listed(rows), (std::set<std::string>{"meta_oids.oid", "meta_oids.x"}));
  // Mask 1 must pick the row oid alone: x has a default, but that does not bring it into this
  // result.
  const auto rowIds = Columns(meta.get(), "meta_oids", nullptr, 1);
  ASSERT_EQ(rowIds.size(), 1u);
  EXPECT_EQ(rowIds[0].at("COLUMN_NAME"), "oid");
  EXPECT_EQ(rowIds[0].at("COLUMN_POSITION"), "-2");
  // Only the lowest bit of COLUMN_TYPE is tested, so other bits may be set: 9 would pass and 8
  // would not.
  EXPECT_EQ(std::stoi(rowIds[0].at("COLUMN_TYPE")) & 1, 1);
}

}  // namespace
}  // namespace bwk::test
