// Dates and times at the edges of what the host's records hold: BC years,
// years after 9999, the end of a day, times with an offset; and the values
// no record holds, which fail with a text that names them.
#include <gtest/gtest.h>

#include <string>

#include "tests/integration/type_reading_rules.h"
#include "tests/support/cursor_reader.h"
#include "tests/support/host.h"

namespace bwk::test {
namespace {

struct DateTimeCase {
  std::string expression;
  std::uint16_t getterOf;  // the logical type whose getter reads it
  std::string expected;    // days, milliseconds or "Y-MM-DD hh:mm:ss.mmm"
};

// Reads the first column of `select EXPRESSION` with the getter of
// `getterOf`.
CellReading ReadOne(ISQLConnection* conn, const std::string& expression, std::uint16_t getterOf) {
  auto cursor = Query(conn, "select " + expression);
  if (cursor->next() != SQL_SUCCESS) throw std::runtime_error("no row for " + expression);
  return ReadCell(cursor.get(), 1, getterOf, Describe(cursor.get(), 1).length, 0);
}

Held<ISQLConnection> ConnectInUtc() {
  auto conn = ConnectSuper();
  Execute(conn.get(), "set timezone = 'UTC'");
  return conn;
}

void ExpectReads(ISQLConnection* conn, const DateTimeCase& c) {
  SCOPED_TRACE(c.expression);
  CellReading read = ReadOne(conn, c.expression, c.getterOf);
  ASSERT_EQ(read.rc, SQL_SUCCESS) << read.error;
  EXPECT_EQ(read.canonical, c.expected);
  EXPECT_TRUE(read.inBounds);
}

// The day number the server itself counts for a date: 0001-01-01 is day 1.
std::string ServerDayNumber(PgSide& side, const std::string& date) {
  return side.Value("select " + date + "::date - date '0001-01-01' + 1");
}

// The driver sets no date style: whatever style and order the server's,
// the database's or the role's settings give (or a host's SET), the getters
// read the same values, including the ambiguous day-and-month dates of the
// SQL and Postgres styles.
TEST(DateTimeValues, EveryDateStyleReadsTheSameValues) {
  PgSide side;
  const std::string day = ServerDayNumber(side, "'2003-05-07'");
  const std::string bcDay = ServerDayNumber(side, "'0044-03-15 BC'");
  const DateTimeCase cases[] = {
      {"date '2003-05-07'", fldDATE, day},
      {"date '0044-03-15 BC'", fldDATE, bcDay},
      {"timestamp '2003-05-07 12:30:45.25'", fldDATETIME, "2003-05-07 12:30:45.250"},
      {"timestamptz '2003-05-07 12:30:45.25+00'", fldDATETIME, "2003-05-07 14:30:45.250"},
      {"timestamptz '0044-03-15 12:00:00 BC'", fldDATETIME, "-43-03-15 12:00:00.000"},
      {"timestamp '12345-01-02 03:04:05'", fldDATETIME, "12345-01-02 03:04:05.000"},
      {"timestamp '2003-05-07 12:30:45'", fldDATE, day},
      {"timestamp '2003-05-07 12:30:45'", fldTIME, "45045000"},
  };
  auto conn = ConnectSuper();
  Execute(conn.get(), "set timezone = 'Europe/Berlin'");
  for (const char* style : {"ISO, MDY", "ISO, DMY", "SQL, MDY", "SQL, DMY", "SQL, YMD",
                            "German, DMY", "Postgres, MDY", "Postgres, DMY", "Postgres, YMD"}) {
    SCOPED_TRACE(style);
    Execute(conn.get(), std::string("set datestyle = '") + style + "'");
    for (const auto& c : cases) ExpectReads(conn.get(), c);
  }
}

TEST(DateTimeValues, BcDatesAndTimestampsReadAsAstronomicalYears) {
  PgSide side;
  auto conn = ConnectInUtc();
  const DateTimeCase cases[] = {
      {"'0044-03-15 BC'::date", fldDATE, ServerDayNumber(side, "'0044-03-15 BC'")},
      {"'0001-12-31 BC'::date", fldDATE, "0"},
      {"'0001-01-01 BC'::date", fldDATE, "-365"},
      {"'0001-02-29 BC'::date", fldDATE, ServerDayNumber(side, "'0001-02-29 BC'")},
      {"'4714-11-24 BC'::date", fldDATE, ServerDayNumber(side, "'4714-11-24 BC'")},
      {"'0044-03-15 12:34:56.789 BC'::timestamp", fldDATETIME, "-43-03-15 12:34:56.789"},
      {"'0001-12-31 23:59:59 BC'::timestamp", fldDATETIME, "0-12-31 23:59:59.000"},
      {"'4714-11-24 00:00:00 BC'::timestamp", fldDATETIME, "-4713-11-24 00:00:00.000"},
      {"'0044-03-15 10:00:00+00 BC'::timestamptz", fldDATETIME, "-43-03-15 10:00:00.000"},
      // The day of a BC timestamp, and its time of day.
      {"'0044-03-15 12:34:56.789 BC'::timestamp", fldDATE,
       ServerDayNumber(side, "'0044-03-15 BC'")},
      {"'0044-03-15 12:34:56.789 BC'::timestamp", fldTIME, "45296789"},
  };
  for (const auto& c : cases) ExpectReads(conn.get(), c);
}

TEST(DateTimeValues, YearsAfter9999ReadUpTo32767) {
  PgSide side;
  auto conn = ConnectInUtc();
  const DateTimeCase cases[] = {
      {"'12345-01-01'::timestamptz", fldDATETIME, "12345-01-01 00:00:00.000"},
      {"'10000-01-01 00:00:00'::timestamp", fldDATETIME, "10000-01-01 00:00:00.000"},
      {"'32767-12-31 23:59:59.999999'::timestamp", fldDATETIME, "32767-12-31 23:59:59.999"},
      {"'10000-01-01'::date", fldDATE, ServerDayNumber(side, "'10000-01-01'")},
      {"'32767-12-31'::date", fldDATE, ServerDayNumber(side, "'32767-12-31'")},
  };
  for (const auto& c : cases) ExpectReads(conn.get(), c);

  const std::pair<const char*, std::uint16_t> beyond[] = {
      {"'32768-01-01'::date", fldDATE},
      {"'32768-01-01 00:00:00'::timestamp", fldDATETIME},
      {"'294276-12-31 23:59:59'::timestamp", fldDATETIME},
      {"'5874897-12-31'::date", fldDATE},
  };
  for (const auto& [expression, getterOf] : beyond) {
    SCOPED_TRACE(expression);
    CellReading read = ReadOne(conn.get(), expression, getterOf);
    EXPECT_EQ(read.rc, DBXERR_INVALIDFORMAT);
    const std::string text = side.Value(std::string("select ") + expression);
    EXPECT_NE(read.error.find("[" + text + "]"), std::string::npos) << read.error;
    EXPECT_NE(read.error.find("32767"), std::string::npos) << read.error;
  }
}

TEST(DateTimeValues, TheEndOfADayIsAFullDayOfMilliseconds) {
  auto conn = ConnectInUtc();
  ExpectReads(conn.get(), {"'24:00:00'::time", fldTIME, "86400000"});
  ExpectReads(conn.get(), {"'23:59:59.999999'::time", fldTIME, "86399999"});
  // A timestamp has no hour 24: a host that reads the time as one is told.
  CellReading read = ReadOne(conn.get(), "'24:00:00'::time", fldDATETIME);
  EXPECT_EQ(read.rc, DBXERR_INVALIDFORMAT);
  EXPECT_NE(read.error.find("[24:00:00]"), std::string::npos) << read.error;
}

TEST(DateTimeValues, TimeWithTimeZoneIsTheServersText) {
  PgSide side;
  auto conn = ConnectSuper();
  const std::string select = "'08:08:00-04'::timetz, '08:08:00-07'::timetz, '24:00:00+00'::timetz";
  auto cursor = Query(conn.get(), "select " + select);
  ASSERT_EQ(cursor->next(), SQL_SUCCESS);
  for (std::uint16_t column = 1; column <= 3; ++column) {
    ColumnDescription d = Describe(cursor.get(), column);
    EXPECT_EQ(d.type, fldZSTRING);
    EXPECT_EQ(d.subtype, 0);
  }
  EXPECT_EQ(ValueText(cursor.get(), 1), "08:08:00-04");
  EXPECT_EQ(ValueText(cursor.get(), 2), "08:08:00-07");
  EXPECT_EQ(ValueText(cursor.get(), 3), side.Value("select '24:00:00+00'::timetz"));
}

// Each refused value names itself in the error text, whatever failed
// before it on the same cursor.
TEST(DateTimeValues, RefusedValuesFailWithATextNamingThem) {
  PgSide side;
  const int release = std::stoi(side.Value("select current_setting('server_version_num')")) / 10000;
  auto conn = ConnectInUtc();
  struct Refused {
    const char* expression;
    std::uint16_t getterOf;
    const char* named;
  };
  std::vector<Refused> cases = {
      {"'NaN'::numeric", fldBCD, "NaN"},
      {"'infinity'::date", fldDATE, "[infinity]"},
      {"'-infinity'::date", fldDATE, "[-infinity]"},
      {"'infinity'::timestamp", fldDATETIME, "[infinity]"},
      {"'-infinity'::timestamptz", fldDATETIME, "[-infinity]"},
      {"'-infinity'::timestamp", fldTIME, "[-infinity]"},
      {"'abc'::text", fldINT32, "'abc'"},
      {"'infinity'::timestamptz", fldDATE, "[infinity]"},
      {"'32768-01-01'::date", fldDATETIME, "[32768-01-01]"},
  };
  if (release >= 14) {
    cases.push_back({"'Infinity'::numeric", fldBCD, "Infinity"});
    cases.push_back({"'-Infinity'::numeric", fldBCD, "-Infinity"});
  }
  cases.push_back({"'infinity'::date", fldDATETIME, "[infinity]"});
  std::string select;
  for (const auto& c : cases) select += (select.empty() ? "" : ", ") + std::string(c.expression);
  auto cursor = Query(conn.get(), "select " + select);
  ASSERT_EQ(cursor->next(), SQL_SUCCESS);
  std::uint16_t column = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.expression) + " read as logical type " + std::to_string(c.getterOf));
    ++column;
    CellReading read = ReadCell(cursor.get(), column, c.getterOf, 100, 0);
    EXPECT_EQ(read.rc, RefusalCode(c.getterOf));
    EXPECT_NE(read.error.find(c.named), std::string::npos) << read.error;
    EXPECT_TRUE(read.inBounds);
  }
  // A call without a buffer after those failures says so too.
  std::int32_t blank = 0;
  EXPECT_EQ(cursor->getDate(2, nullptr, &blank), SQL_ERROR);
  EXPECT_EQ(ErrorText(cursor.get()), "No buffer for the value or for its null flag.");
}

}  // namespace
}  // namespace bwk::test
