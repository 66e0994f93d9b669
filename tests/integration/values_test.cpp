// What the value getters deliver from a live server: every mapped type
// through the getter a host uses for it, null values, texts that do not
// convert, calls with no current row, and writes that stay inside the
// buffer the host sized from the column description.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "hostkit/value_text.h"
#include "tests/support/cursor_reader.h"
#include "tests/support/host.h"
#include "tests/unit/comma_locale.h"

namespace bwk::test {
namespace {

// Name indexes its table with these values, so the order here and there must stay the same.
// Boolean and Short both call getShort but differ in the width allowed and in how the result is
// decoded.
enum class Getter { String, Boolean, Short, Long, Double, Bcd, TimeStamp, Time, Date, Bytes };

const char* Name(Getter g) {
  static const char* const names[] = {"getString", "getShort(bool)", "getShort",     "getLong",
                                      "getDouble", "getBcd",         "getTimeStamp", "getTime",
                                      "getDate",   "getBytes"};
  return names[static_cast<int>(g)];
}

constexpr std::uint8_t kGuard = 0xA5;
constexpr std::size_t kGuardBytes = 16;
// A nonzero pattern, so a test can tell a blank flag the getter set from one it left alone.
constexpr std::int32_t kBlankUnset = 0x5A5A5A5A;

// How many bytes a getter may write for a column of the described length:
// getString the value and a NUL, getShort on a boolean one byte, getTime and
// getDate two 32-bit words.
std::size_t Width(Getter g, std::uint32_t length) {
  switch (g) {
    case Getter::String:
      return length + 1u;
    case Getter::Boolean:
      return 1;
    case Getter::Short:
      return 2;
    case Getter::Long:
      return 4;
    case Getter::Double:
      return 8;
    case Getter::Bcd:
      return sizeof(TBcd);
    case Getter::TimeStamp:
      return sizeof(TSQLTimeStamp);
    case Getter::Time:
    case Getter::Date:
      return 8;
    // Bytes come without a terminator, so unlike getString there is no extra byte.
    case Getter::Bytes:
      return length;
  }
  return 0;
}

// One getter call on a buffer of the width the host would give it, followed
// by guard bytes that the getter must never touch.
struct Reading {
  SQLResult rc = 0;
  std::int32_t blank = kBlankUnset;
  // The size a host would allocate. The buffer is kGuardBytes longer.
  std::size_t width = 0;
  std::vector<std::uint8_t> buffer;

  // Checks from the given byte to the end of the guard. Passing width tests the guard alone, and
  // passing 0 requires that the getter wrote nothing at all.
  bool Untouched(std::size_t from) const {
    for (std::size_t i = from; i < buffer.size(); ++i) {
      if (buffer[i] != kGuard) return false;
    }
    return true;
  }
  // With an end of 0 there is nothing to check and the result is true, which the tests use for
  // getters that don't clear their output.
  bool ZeroUpTo(std::size_t end) const {
    for (std::size_t i = 0; i < end; ++i) {
      if (buffer[i] != 0) return false;
    }
    return true;
  }
};

SQLResult Call(ISQLCursor* cursor, Getter g, std::uint16_t column, void* value,
               std::int32_t* blank) {
  switch (g) {
    case Getter::String:
      return cursor->getString(column, value, blank);
    case Getter::Boolean:
    case Getter::Short:
      return cursor->getShort(column, value, blank);
    case Getter::Long:
      return cursor->getLong(column, value, blank);
    case Getter::Double:
      return cursor->getDouble(column, value, blank);
    case Getter::Bcd:
      return cursor->getBcd(column, value, blank);
    case Getter::TimeStamp:
      return cursor->getTimeStamp(column, value, blank);
    case Getter::Time:
      return cursor->getTime(column, value, blank);
    case Getter::Date:
      return cursor->getDate(column, value, blank);
    case Getter::Bytes:
      return cursor->getBytes(column, value, blank);
  }
  return 0;
}

// Sizes the buffer from the described length, as a host does, and fills it with the guard pattern
// before the call. Asking for the length first leaves the getter as the last call on the cursor
// before a test reads ErrorText. Should the length call leave its output alone, length is 0 and
// the guard bytes still follow.
Reading Read(ISQLCursor* cursor, Getter g, std::uint16_t column = 1) {
  std::uint32_t length = 0;
  cursor->getColumnLength(column, &length);
  Reading r;
  r.width = Width(g, length);
  r.buffer.assign(r.width + kGuardBytes, kGuard);
  r.rc = Call(cursor, g, column, r.buffer.data(), &r.blank);
  return r;
}

// The offset is in bytes; 4 reaches the second word of a time or date.
template <class T>
T At(const Reading& r, std::size_t offset = 0) {
  T v;
  std::memcpy(&v, r.buffer.data() + offset, sizeof v);
  return v;
}

// What the getter wrote, as text.
std::string Written(const Reading& r, Getter g) {
  switch (g) {
    case Getter::String:
      return std::string(reinterpret_cast<const char*>(r.buffer.data()),
                         strnlen(reinterpret_cast<const char*>(r.buffer.data()), r.width));
    case Getter::Boolean:
      return std::to_string(r.buffer[0]);
    case Getter::Short:
      return std::to_string(At<std::int16_t>(r));
    case Getter::Long:
      return std::to_string(At<std::int32_t>(r));
    case Getter::Double:
      return hostkit::DoubleText(At<double>(r));
    case Getter::Bcd:
      // A record that BcdText can't turn into text yields this wording, so the comparison fails
      // with a readable value.
      return hostkit::BcdText(At<TBcd>(r)).value_or("not a TBcd");
    case Getter::TimeStamp:
      return hostkit::TimeStampText(At<TSQLTimeStamp>(r));
    case Getter::Time:
    case Getter::Date: {
      // The number is in the first of two 32-bit words. The second has to be zero, or the added
      // note breaks the comparison.
      std::string s = std::to_string(At<std::int32_t>(r));
      return At<std::int32_t>(r, 4) == 0 ? s : s + " (second word not zero)";
    }
    case Getter::Bytes:
      // The getter reports no byte count, so the whole described width is shown. This matches the
      // value only when the column is described with exactly the value's length.
      return hostkit::HexText({reinterpret_cast<const char*>(r.buffer.data()), r.width});
  }
  return {};
}

// A query of the given select list on a fresh connection, after `setup` (if any) ran
// on that connection, stepped to its first row.
struct OneValue {
  // Members are destroyed in reverse order, so the cursor goes before the connection it was opened
  // on. Keep conn first.
  Held<ISQLConnection> conn;
  Held<ISQLCursor> cursor;
};

OneValue Select(const std::string& setup, const std::string& expression) {
  OneValue v{ConnectSuper(), {}};
  // Settings such as the time zone last for the session, so they must run on the connection that
  // will run the query. A new connection for each call keeps them from reaching other cases.
  if (!setup.empty()) Execute(v.conn.get(), setup);
  v.cursor = Query(v.conn.get(), "select " + expression);
  // gtest's ASSERT macros need a function returning void, so a missing row is reported by an
  // exception, which fails the test that called.
  if (v.cursor->next() != SQL_SUCCESS) throw std::runtime_error("no row for " + expression);
  return v;
}

// The bytes 00 to ff in ascending order, the same sequence the server builds from kEveryByte.
std::string HexOfEveryByte() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return hostkit::HexText(bytes);
}

// lpad turns a single hex digit into two, 'a' into '0a', and the order by inside the aggregate
// fixes the sequence. The string brings its own from clause, so it has to be used as a subselect
// in parentheses.
const std::string kEveryByte =
    "decode(string_agg(lpad(to_hex(g), 2, '0'), '' order by g), 'hex') from "
    "generate_series(0, 255) g";

// The expression becomes the select list, and its first column is what gets read. An empty setup
// runs nothing.
struct ValueCase {
  std::string setup;
  std::string expression;
  Getter getter;
  std::string expected;
};

// Reads each case on its own connection and checks four things: the result code, the blank flag,
// the decoded value and the guard behind the buffer.
TEST(ValuesTest, EveryMappedTypeThroughItsGetter) {
  // Half an hour in the offset: 12:30:45.25 in UTC is 18:00:45.25 at +05:30.
  const std::string kolkata = "set timezone = 'Asia/Kolkata'";
  // A negative offset with a half hour: in July, 12:00 in UTC is 09:30 at -02:30.
  const std::string stJohns = "set timezone = 'America/St_Johns'";
  // The offset in 1900 has seconds, +00:19:32, so noon in UTC reads as 12:19:32.
  const std::string amsterdam = "set timezone = 'Europe/Amsterdam'";
  // Makes the server print bytea with backslash escapes instead of hex. The expected bytes are the
  // same under both settings.
  const std::string escape = "set bytea_output = 'escape'";
  // Some values are derived. 70000 through getShort is 70000 - 65536 = 4464. Dates count from
  // 0001-01-01 as day 1, so 44 BC falls below zero. Fractions of a second are cut and not rounded:
  // .9999 reads as .999, and 23:59:59.999999 stays at 86399999, one millisecond short of the
  // 86400000 that 24:00:00 gives.
  const ValueCase cases[] = {
      {"", "'ab'::char(4)", Getter::String, "ab  "},
      {"", "'hello'::varchar(20)", Getter::String, "hello"},
      {"", "'\u00e9\u00e9\u00e9'::varchar(3)", Getter::String, "\u00e9\u00e9\u00e9"},
      {"", "''::text", Getter::String, ""},
      {"", "repeat('x', 300)", Getter::String, std::string(300, 'x')},
      {"", "'pg'::name", Getter::String, "pg"},
      {"", "'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'::uuid", Getter::String,
       "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"},
      {"", "true", Getter::Boolean, "1"},
      {"", "false", Getter::Boolean, "0"},
      {"", "(-32768)::int2", Getter::Short, "-32768"},
      {"", "32767::int2", Getter::Short, "32767"},
      {"", "70000::int4", Getter::Short, "4464"},  // the low 16 bits
      {"", "(-2147483648)::int4", Getter::Long, "-2147483648"},
      {"", "2147483647::int4", Getter::Long, "2147483647"},
      {"", "(-9223372036854775808)::int8", Getter::Bcd, "-9223372036854775808"},
      {"", "0::int8", Getter::Bcd, "0"},
      {"", "1.5::float4", Getter::Double, "1.5"},
      {"", "(-2.25)::float4", Getter::Double, "-2.25"},
      {"", "'NaN'::float4", Getter::Double, "NaN"},
      {"", "'Infinity'::float4", Getter::Double, "Infinity"},
      {"", "1.5e20::float8", Getter::Double, "1.5e+20"},
      {"", "'-Infinity'::float8", Getter::Double, "-Infinity"},
      {"", "'NaN'::float8", Getter::Double, "NaN"},
      {"", "1234.5::money", Getter::Double, "1234.5"},
      {"", "(-3)::money", Getter::Double, "-3"},
      {"", "1.123456789012::numeric(20,12)", Getter::Bcd, "1.123456789012"},
      {"", "(-12345678.9)::numeric(10,2)", Getter::Bcd, "-12345678.90"},
      {"", "0.05::numeric", Getter::Bcd, "0.05"},
      {"", "'-0.000'::numeric", Getter::Bcd, "0.000"},
      {"", "repeat('9', 64)::numeric", Getter::Bcd, std::string(64, '9')},
      {"", "'2003-05-17 12:30:45'::timestamp", Getter::TimeStamp, "2003-05-17 12:30:45"},
      {"", "'2003-05-17 12:30:45.123456'::timestamp", Getter::TimeStamp, "2003-05-17 12:30:45.123"},
      {"", "'2003-05-17 12:30:45.9999'::timestamp", Getter::TimeStamp, "2003-05-17 12:30:45.999"},
      {kolkata, "'2003-05-17 12:30:45.25+00'::timestamptz", Getter::TimeStamp,
       "2003-05-17 18:00:45.250"},
      {stJohns, "'2003-07-01 12:00:00+00'::timestamptz", Getter::TimeStamp, "2003-07-01 09:30:00"},
      {amsterdam, "'1900-06-01 12:00:00+00'::timestamptz", Getter::TimeStamp,
       "1900-06-01 12:19:32"},
      {"", "'12:30:45.5+02'::timetz", Getter::String, "12:30:45.5+02"},
      {"", "'12:30:45.5-03:30'::timetz", Getter::String, "12:30:45.5-03:30"},
      {"", "'00:30'::interval", Getter::String, "00:30:00"},
      {"", "'0044-03-15 BC'::date", Getter::Date, "-15997"},
      {"", "'12345-06-07 08:09:10.5'::timestamp", Getter::TimeStamp, "12345-06-07 08:09:10.500"},
      {"", "'24:00:00'::time", Getter::Time, "86400000"},
      {"", "'0001-01-01'::date", Getter::Date, "1"},
      {"", "'1899-12-30'::date", Getter::Date, "693594"},
      {"", "'2000-02-29'::date", Getter::Date, "730179"},
      {"", "'9999-12-31'::date", Getter::Date, "3652059"},
      {"", "'00:00:00'::time", Getter::Time, "0"},
      {"", "'12:30:45.5'::time", Getter::Time, "45045500"},
      {"", "'23:59:59.999999'::time", Getter::Time, "86399999"},
      {"", "'\\x00ff415c27'::bytea", Getter::Bytes, "\\x00ff415c27"},
      {escape, "'\\x00ff415c27'::bytea", Getter::Bytes, "\\x00ff415c27"},
      {"", "''::bytea", Getter::Bytes, "\\x"},
      {escape, "''::bytea", Getter::Bytes, "\\x"},
      {"", "(select " + kEveryByte + ")", Getter::Bytes, HexOfEveryByte()},
      {escape, "(select " + kEveryByte + ")", Getter::Bytes, HexOfEveryByte()},
      {"", "B'10110'::varbit", Getter::String, "10110"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setup + " / " + c.expression + " / " + Name(c.getter));
    auto v = Select(c.setup, c.expression);
    Reading r = Read(v.cursor.get(), c.getter);
    // Stops the whole test, since after a failed read the buffer has no value worth decoding.
    ASSERT_EQ(r.rc, SQL_SUCCESS) << ErrorText(v.cursor.get());
    EXPECT_EQ(r.blank, 0);
    EXPECT_EQ(Written(r, c.getter), c.expected);
    EXPECT_TRUE(r.Untouched(r.width)) << "written past the " << r.width << " bytes";
    if (c.getter == Getter::String) {
      // The size counts bytes, not characters, so the NUL is looked for right behind the last byte
      // of an accented text as well.
      EXPECT_EQ(r.buffer[c.expected.size()], 0) << "no NUL";
    }
  }
}

TEST(ValuesTest, NumbersIgnoreTheProcessLocale) {
  // Declared before the query, so connecting, reading and converting all happen with a decimal
  // comma in force. A conversion that followed the locale would stop at the point and read 1234.5
  // as 1234.
  testing::CommaDecimalLocale comma;
  if (!comma.active()) GTEST_SKIP() << testing::kNoCommaLocale;
  // The three columns take different conversion paths: plain float, numeric to BCD, and money to a
  // double.
  auto v = Select("", "1234.5::float8 as f, 1234.5::numeric as n, 1234.5::money");
  Reading f = Read(v.cursor.get(), Getter::Double, 1);
  Reading n = Read(v.cursor.get(), Getter::Bcd, 2);
  Reading m = Read(v.cursor.get(), Getter::Double, 3);
  ASSERT_EQ(f.rc, SQL_SUCCESS) << ErrorText(v.cursor.get());
  ASSERT_EQ(n.rc, SQL_SUCCESS) << ErrorText(v.cursor.get());
  ASSERT_EQ(m.rc, SQL_SUCCESS) << ErrorText(v.cursor.get());
  EXPECT_EQ(Written(f, Getter::Double), "1234.5");
  EXPECT_EQ(Written(n, Getter::Bcd), "1234.5");
  EXPECT_EQ(Written(m, Getter::Double), "1234.5");
}

// A null is a success with the blank flag set. The buffer must keep its guard pattern, apart from
// getTime and getDate, which clear their two words.
TEST(ValuesTest, NullsWriteNothingButTheZerosOfTimeAndDate) {
  const std::pair<const char*, Getter> cases[] = {
      {"null::text", Getter::String},   {"null::bool", Getter::Boolean},
      {"null::int2", Getter::Short},    {"null::int4", Getter::Long},
      {"null::float8", Getter::Double}, {"null::numeric", Getter::Bcd},
      {"null::int8", Getter::Bcd},      {"null::timestamp", Getter::TimeStamp},
      {"null::time", Getter::Time},     {"null::date", Getter::Date},
      {"null::bytea", Getter::Bytes},   {"null::char(4)", Getter::String},
  };
  for (const auto& [expression, getter] : cases) {
    SCOPED_TRACE(std::string(expression) + " / " + Name(getter));
    auto v = Select("", expression);
    Reading r = Read(v.cursor.get(), getter);
    EXPECT_EQ(r.rc, SQL_SUCCESS);
    EXPECT_NE(r.blank, 0);
    // Nonzero alone would also be true of the initial pattern, so this shows that the getter
    // really set the flag.
    EXPECT_NE(r.blank, kBlankUnset);
    bool clears = getter == Getter::Time || getter == Getter::Date;
    std::size_t zeros = clears ? 8 : 0;
    EXPECT_TRUE(r.ZeroUpTo(zeros));
    // Covers the value area and not only the guard: for getters other than time and date the check
    // starts at byte 0.
    EXPECT_TRUE(r.Untouched(zeros));
  }
}

// The message is compared in full, so a change of wording in the driver has to be repeated here.
struct FailureCase {
  std::string expression;
  Getter getter;
  SQLResult rc;
  std::string message;  // the cursor's error text afterwards
};

// Failed number conversions give SQL_ERROR, and failed date and time conversions give
// DBXERR_INVALIDFORMAT. The messages quote the text the server printed, which can differ from the
// expression: the interval '1 day 02:00' comes back as "1 day 02:00:00".
TEST(ValuesTest, TextsThatDoNotConvertFailWithTheirMessages) {
  // One digit more than the 64 nines that EveryMappedTypeThroughItsGetter reads. These are integer
  // digits, so none of the zeros can be dropped to make the number fit.
  const std::string digits65 = "1" + std::string(64, '0');
  const FailureCase cases[] = {
      {"'abc'::text", Getter::Long, SQL_ERROR, "'abc' is not a valid integer value"},
      {"'abc'::text", Getter::Short, SQL_ERROR, "'abc' is not a valid integer value"},
      {"9999999999::int8", Getter::Long, SQL_ERROR, "'9999999999' is not a valid integer value"},
      {"'abc'::text", Getter::Double, SQL_ERROR, "'abc' is not a valid floating point value"},
      {"'1,5'::text", Getter::Double, SQL_ERROR, "'1,5' is not a valid floating point value"},
      {"'abc'::text", Getter::Bcd, SQL_ERROR, "abc is not a valid BCD value"},
      {"'NaN'::numeric", Getter::Bcd, SQL_ERROR, "NaN is not a valid BCD value"},
      {digits65 + "::numeric", Getter::Bcd, SQL_ERROR, digits65 + " is not a valid BCD value"},
      {"'infinity'::timestamp", Getter::TimeStamp, DBXERR_INVALIDFORMAT,
       "Cannot read the value [infinity] as a timestamp: an infinite date or time has no "
       "calendar date to read it as."},
      {"'32768-01-01'::date", Getter::TimeStamp, DBXERR_INVALIDFORMAT,
       "Cannot read the value [32768-01-01] as a timestamp: its year is after 32767 or before "
       "32769 BC, and no such year can be read."},
      {"'1 day 02:00'::interval", Getter::TimeStamp, DBXERR_INVALIDFORMAT,
       "Cannot read the value [1 day 02:00:00] as a timestamp: it is not a date or time of the "
       "form YYYY-MM-DD HH:MM:SS, or a field is out of range."},
      {"'24:00:00'::time", Getter::TimeStamp, DBXERR_INVALIDFORMAT,
       "Cannot read the value [24:00:00] as a timestamp: the end of a day, 24:00:00, has no "
       "timestamp form."},
      {"'-infinity'::date", Getter::Date, DBXERR_INVALIDFORMAT,
       "Cannot read the value [-infinity] as a date: an infinite date or time has no calendar "
       "date to read it as."},
      {"'5874897-12-31'::date", Getter::Date, DBXERR_INVALIDFORMAT,
       "Cannot read the value [5874897-12-31] as a date: its year is after 32767 or before "
       "32769 BC, and no such year can be read."},
      {"'abc'::text", Getter::Time, DBXERR_INVALIDFORMAT,
       "Cannot read the value [abc] as a time: it is not a date or time of the form "
       "YYYY-MM-DD HH:MM:SS, or a field is out of range."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression + " / " + Name(c.getter));
    auto v = Select("", c.expression);
    Reading r = Read(v.cursor.get(), c.getter);
    EXPECT_EQ(r.rc, c.rc);
    EXPECT_EQ(ErrorText(v.cursor.get()), c.message);
    // Nothing converted is written; getTime and getDate leave their zeros.
    std::size_t zeros = c.getter == Getter::Time || c.getter == Getter::Date ? 8 : 0;
    EXPECT_TRUE(r.ZeroUpTo(zeros));
    EXPECT_TRUE(r.Untouched(zeros));
  }
}

// Boolean is left out because it calls getShort just as Short does.
const Getter kAllGetters[] = {Getter::String, Getter::Short, Getter::Long,
                              Getter::Double, Getter::Bcd,   Getter::TimeStamp,
                              Getter::Time,   Getter::Date,  Getter::Bytes};

// Expects a failure before any conversion starts. Hence Untouched(0) for every getter: even
// getTime and getDate must not write the zeros they leave after a null or a text that doesn't
// convert.
void ExpectEveryGetterFails(ISQLCursor* cursor, std::uint16_t column, const std::string& message) {
  for (Getter g : kAllGetters) {
    SCOPED_TRACE(Name(g));
    Reading r = Read(cursor, g, column);
    EXPECT_EQ(r.rc, SQL_ERROR);
    EXPECT_TRUE(r.Untouched(0));
    EXPECT_EQ(ErrorText(cursor), message);
  }
}

// Covers both sides of a result: a cursor that has not been stepped yet, and one whose first next
// already reports the end. Each has a described column, so column 1 is valid and the missing row
// is the only cause of the failure.
TEST(ValuesTest, GettersWithoutACurrentRowFail) {
  auto conn = ConnectSuper();
  {
    SCOPED_TRACE("before next");
    auto cursor = Query(conn.get(), "select 1::int4 as v");
    ExpectEveryGetterFails(cursor.get(), 1, "No current row.");
  }
  {
    SCOPED_TRACE("after the end of a result without rows");
    auto cursor = Query(conn.get(), "select 1::int4 as v where false");
    EXPECT_EQ(cursor->next(), DBXERR_EOF);
    ExpectEveryGetterFails(cursor.get(), 1, "No current row.");
  }
}

TEST(ValuesTest, BadColumnNumbersAndMissingOutputsFail) {
  auto v = Select("", "1::int4 as a, 'x'::text as b");
  // Columns count from 1 and the query has two, so 0 and 3 are the nearest numbers outside the
  // range.
  ExpectEveryGetterFails(v.cursor.get(), 0, "Invalid column number 0");
  ExpectEveryGetterFails(v.cursor.get(), 3, "Invalid column number 3");
  std::int32_t blank = 0;
  // Four bytes are enough for the wider getters only as long as a call without a blank pointer
  // fails before it writes.
  std::int32_t value = 0;
  for (Getter g : kAllGetters) {
    SCOPED_TRACE(Name(g));
    // Leaves out one output at a time, first the value and then the blank flag, on a column and
    // row that are otherwise valid.
    EXPECT_EQ(Call(v.cursor.get(), g, 1, nullptr, &blank), SQL_ERROR);
    EXPECT_EQ(Call(v.cursor.get(), g, 1, &value, nullptr), SQL_ERROR);
  }
  // The cursor still reads after all that.
  Reading r = Read(v.cursor.get(), Getter::Long, 1);
  EXPECT_EQ(r.rc, SQL_SUCCESS);
  EXPECT_EQ(Written(r, Getter::Long), "1");
}

// The described length has to leave room for bytes, not characters: three accented letters in
// char(3) take 6 bytes in UTF-8, and four in varchar(4) take 8. Reading several rows shows that
// the length fits the longest value as well as the short, empty and null ones.
TEST(ValuesTest, StringsFitTheDescribedLengthOnEveryRow) {
  PgSide side;
  // Dropping the table first lets the test run again on a database where an earlier run left it.
  side.Exec(
      "drop table if exists values_strings;"
      "create table values_strings (c char(3), v varchar(4), t text);"
      "insert into values_strings values ('a', 'abcd', repeat('y', 250)),"
      "('\u00e9\u00e9\u00e9', '\u00e9\u00e9\u00e9\u00e9', ''), (null, '', 'z')");
  auto conn = ConnectSuper();
  auto cursor = Query(conn.get(), "select c, v, t from values_strings");
  std::vector<std::vector<std::string>> rows;
  // Ends at the first result other than success. A loop that stops too early is caught by the
  // final comparison, which includes the number of rows.
  while (cursor->next() == SQL_SUCCESS) {
    std::vector<std::string> row;
    for (std::uint16_t column = 1; column <= 3; ++column) {
      Reading r = Read(cursor.get(), Getter::String, column);
      EXPECT_EQ(r.rc, SQL_SUCCESS);
      EXPECT_TRUE(r.Untouched(r.width)) << "column " << column;
      // The flag is looked at before the buffer, because a null leaves only guard bytes there. The
      // word NULL keeps a null apart from the empty string in the same table.
      row.push_back(r.blank ? "NULL" : Written(r, Getter::String));
    }
    rows.push_back(row);
  }
  const std::vector<std::vector<std::string>> expected = {
      {"a  ", "abcd", std::string(250, 'y')},
      {"\u00e9\u00e9\u00e9", "\u00e9\u00e9\u00e9\u00e9", ""},
      {"NULL", "", "z"},
  };
  EXPECT_EQ(rows, expected);
}

}  // namespace
}  // namespace bwk::test
