// Statement parameters as a host's query component uses them: prepare a text
// with "?" markers, set one parameter per marker, execute; set new values and
// execute again. Every logical type goes in and comes back through its
// getter unchanged, and the server's own text of what was stored (read with
// libpq) is the value's exact text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/cursor_reader.h"
#include "tests/support/host.h"
#include "tests/support/host_parameters.h"
#include "tests/support/server_log.h"

namespace bwk::test {
namespace {

using P = HostParameter;

// Takes values of each logical type through a command and back, then covers how long parameters
// live, which ? count as markers and what is refused. TypeCases drives the round trip: its entries
// give the table's columns, the values for two rows and the text the server should show for them.
// The other tests work on the fixture's single command in a fixed order of prepare, set
// parameters, run and read, and several rely on what an earlier step left set. Refusals are
// compared by error text, and in places with the server log or a row count to show that nothing
// was sent.
std::string AllBytes() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

// Gives the lowercase digits of encode(..., 'hex'), two per byte: 0xC3 splits into 12 and 3 and
// becomes "c3". The loop variable is unsigned so that high bytes index the table correctly.
std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char b : bytes) {
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return hex;
}

// One column of the round trip: its declaration, the two values inserted,
// and the server's text of each as libpq reads `oracle` ("NULL" for null).
struct TypeCase {
  // Must be a name, a space and a type: the whole text goes into create table, and NameOf cuts the
  // name off at the first space.
  const char* column;
  // Stored in the row with id 1; `second` goes into the row with id 2.
  P first;
  P second;
  // An SQL expression evaluated on the stored row, not necessarily a bare column. It may use id to
  // expect something different in each row, as the float8 case does.
  const char* oracle;
  std::string firstText;
  std::string secondText;
};

std::vector<TypeCase> TypeCases() {
  // As 7 is odd, i * 7 % 256 runs through all 256 byte values before repeating, so the 1000 bytes
  // include zeros, quotes and backslashes.
  const std::string blob = [] {
    std::string b;
    for (int i = 0; i < 1000; ++i) b += static_cast<char>(i * 7 % 256);
    return b;
  }();
  const std::string text = "quote ' backslash \\ dq \" ? $1 -- /* \xC3\xA9";
  // Many values sit at a limit of their type or are empty or NULL. Dates count days with
  // 0001-01-01 as day 1, so 730179 is 2000-02-29. Times count milliseconds: 45296789 is 12 *
  // 3600000 + 34 * 60000 + 56789, or 12:34:56.789. The int8 limits are passed as decimal text
  // tagged fldINT64. For the double, the server compares the stored value with a literal, so the
  // expected text is true in both rows.
  return {
      {"s varchar(200)", P::Text(text), P::Text(""), "s", text, ""},
      {"i2 int2", P::Int16(-32768), P::Int16(32767), "i2", "-32768", "32767"},
      {"i4 int4", P::Int32(2147483647), P::Null(fldINT32), "i4", "2147483647", "NULL"},
      {"b boolean", P::Bool(true), P::Bool(false), "b", "true", "false"},
      // The shortest text of each double reads back as exactly the stored one.
      {"f float8", P::Double(1.0 / 3), P::Double(-2.5e-300),
       "f = case id when 1 then '0.3333333333333333'::float8 else '-2.5e-300'::float8 end", "true",
       "true"},
      {"n numeric", P::Bcd("-12345678901234567890.12345678901234567890"),
       P::Bcd("0.00000000000000000001"), "n", "-12345678901234567890.12345678901234567890",
       "0.00000000000000000001"},
      {"i8 int8", P::Bcd("-9223372036854775808", fldINT64), P::Bcd("9223372036854775807", fldINT64),
       "i8", "-9223372036854775808", "9223372036854775807"},
      {"d date", P::Date(730179), P::Date(1), "to_char(d, 'YYYY-MM-DD')", "2000-02-29",
       "0001-01-01"},
      {"t time(3)", P::Time(45296789), P::Time(0), "t", "12:34:56.789", "00:00:00"},
      {"ts timestamp(3)", P::Stamp(2024, 2, 29, 23, 59, 58, 123), P::Null(fldDATETIME),
       "to_char(ts, 'YYYY-MM-DD HH24:MI:SS.MS')", "2024-02-29 23:59:58.123", "NULL"},
      {"vb bytea", P::Bytes(AllBytes()), P::Bytes(""), "encode(vb, 'hex')", Hex(AllBytes()), ""},
      {"fb bytea", P::Bytes("\x01\x02", fldBYTES), P::Bytes(std::string(1, '\0'), fldBYTES),
       "encode(fb, 'hex')", "0102", "00"},
      {"memo text", P::Memo("line1\nline2 \xC3\xBC"), P::Memo(""), "memo", "line1\nline2 \xC3\xBC",
       ""},
      {"bl bytea", P::Blob(blob), P::Null(fldBLOB), "encode(bl, 'hex')", Hex(blob), "NULL"},
  };
}

// The column's name: the first word of its declaration.
std::string NameOf(const TypeCase& c) {
  std::string column = c.column;
  return column.substr(0, column.find(' '));
}

// Reads column `column` of the cursor's current row with the getter of its
// logical type and expects what `sent` held.
void ExpectReadsBack(ISQLCursor* cursor, std::uint16_t column, const P& sent, const char* what) {
  // The getter is chosen by the type the cursor reports, not by the type that was sent.
  ColumnDescription d = Describe(cursor, column);
  // Room for the value and a terminating zero, but at least 64 bytes for the fixed-size types: a
  // length of 200 gives 201, a length of 4 gives 64. The nonzero fill keeps unwritten bytes from
  // passing for zeros.
  std::vector<char> buffer(std::max<std::size_t>(d.length + 1u, 64), '\xEE');
  std::int32_t blank = -1;
  SQLResult rc = SQL_ERROR;
  // The number of bytes compared after the switch. Cases that do their own comparison set it to 0
  // to skip that step.
  std::size_t width = sent.bytes.size();
  switch (d.type) {
    case fldZSTRING:
      rc = cursor->getString(column, buffer.data(), &blank);
      width = 0;
      if (!sent.isNull && !blank) {
        // Going through c_str() ends the expected text at its first zero, so a terminator held in
        // the sent bytes does not count as a difference.
        std::string expected(sent.bytes.begin(), sent.bytes.end());
        EXPECT_EQ(std::string(buffer.data()), expected.c_str()) << what;
      }
      break;
    case fldVARBYTES:
      rc = cursor->getBytes(column, buffer.data(), &blank);
      // The length needs its own check: the comparison after the switch covers only the bytes
      // sent, and is skipped when there are none.
      EXPECT_EQ(d.length, sent.bytes.size()) << what;
      break;
    case fldBOOL:
      rc = cursor->getShort(column, buffer.data(), &blank);
      width = 0;
      if (!sent.isNull) {
        // Compared as truth values, because true may be held as different nonzero patterns. The
        // sent value is true if either of its two bytes is nonzero.
        EXPECT_EQ(buffer[0] != 0, sent.bytes[0] != 0 || sent.bytes[1] != 0) << what;
      }
      break;
    case fldINT16:
      rc = cursor->getShort(column, buffer.data(), &blank);
      break;
    case fldINT32:
      rc = cursor->getLong(column, buffer.data(), &blank);
      break;
    case fldFLOAT:
      rc = cursor->getDouble(column, buffer.data(), &blank);
      break;
    case fldBCD:
    // A 64-bit integer is read as BCD like a numeric, matching the way TypeCases sends it.
    case fldINT64:
      rc = cursor->getBcd(column, buffer.data(), &blank);
      break;
    case fldDATE:
      rc = cursor->getDate(column, buffer.data(), &blank);
      break;
    case fldTIME:
      rc = cursor->getTime(column, buffer.data(), &blank);
      break;
    case fldDATETIME:
      rc = cursor->getTimeStamp(column, buffer.data(), &blank);
      break;
    default:
      ADD_FAILURE() << what << ": no getter for logical type " << d.type;
      return;
  }
  // A fatal failure leaves only this helper; the calling loop goes on with the next column.
  ASSERT_EQ(rc, SQL_SUCCESS) << what << ": " << ErrorText(cursor);
  EXPECT_EQ(blank != 0, sent.isNull) << what;
  // A NULL has no content to compare, so only its blank flag is checked.
  if (!sent.isNull && width) {
    EXPECT_EQ(std::memcmp(buffer.data(), sent.bytes.data(), width), 0) << what;
  }
}

// Gives each test a fresh connection and one command. Results all land in the single `cursor`
// member, so rows must be read before the next Run. Members are destroyed in reverse order of
// declaration: the cursor first, then the command, then the connection.
class ParametersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    conn = ConnectSuper();
    ASSERT_EQ(conn->getSQLCommand(command.Out()), SQL_SUCCESS);
  }
  SQLResult Prepare(const std::string& sql) { return command->prepare(sql.c_str(), 0); }
  SQLResult Run() { return command->execute(cursor.Out()); }
  std::int32_t MarkerCount() {
    // Starts at -1 so that a failed call cannot look like a text without markers.
    std::int32_t count = -1;
    EXPECT_EQ(command->GetOption(commParamCount, &count, sizeof count, nullptr), SQL_SUCCESS);
    return count;
  }

  Held<ISQLConnection> conn;
  Held<ISQLCommand> command;
  Held<ISQLCursor> cursor;
};

TEST_F(ParametersTest, EveryLogicalTypeGoesInAndComesBackUnchanged) {
  const std::vector<TypeCase> cases = TypeCases();
  // The three lists grow together, one entry per case, with id in front: the declarations become
  // "id int primary key, s varchar(200), ...", the names "s, i2, ..." and the markers "?, ?, ...".
  // Their shared order ties each value to its column.
  std::string declarations = "id int primary key", names, markers = "?";
  for (const TypeCase& c : cases) {
    declarations += std::string(", ") + c.column;
    names += (names.empty() ? "" : ", ") + NameOf(c);
    markers += ", ?";
  }
  Execute(conn.get(),
          "drop table if exists param_types; create table param_types (" + declarations + ")");
  ASSERT_EQ(Prepare("insert into param_types (id, " + names + ") values (" + markers + ")"),
            SQL_SUCCESS);
  // 14 cases and the id make 15 markers.
  EXPECT_EQ(MarkerCount(), static_cast<std::int32_t>(cases.size() + 1));
  // One prepare, two executions with new values: as a host re-runs a query.
  for (int id : {1, 2}) {
    // The id goes first because it is the first column named in the insert.
    std::vector<P> values = {P::Int32(id)};
    for (const TypeCase& c : cases) values.push_back(id == 1 ? c.first : c.second);
    SetParameters(command.get(), values);
    ASSERT_EQ(Run(), SQL_SUCCESS) << ErrorText(command.get());
    std::uint32_t rows = 0;
    command->getRowsAffected(&rows);
    EXPECT_EQ(rows, 1u);
  }

  PgSide pg;
  for (const TypeCase& c : cases) {
    for (int id : {1, 2}) {
      // The parentheses make the cast apply to the whole expression; without them, ::text would
      // bind only to the last operand of the float8 comparison. The coalesce turns SQL null into
      // the word NULL that the cases expect.
      std::string stored =
          pg.Value("select coalesce((" + std::string(c.oracle) +
                   ")::text, 'NULL') from param_types where id = " + std::to_string(id));
      EXPECT_EQ(stored, id == 1 ? c.firstText : c.secondText) << c.column << ", row " << id;
    }
  }

  ASSERT_EQ(Prepare("select " + names + " from param_types where id = ?"), SQL_SUCCESS);
  for (int id : {1, 2}) {
    SetParameters(command.get(), {P::Int32(id)});
    ASSERT_EQ(Run(), SQL_SUCCESS) << ErrorText(command.get());
    // Fatal, as the lines below call through the cursor, which an earlier insert could have left
    // empty.
    ASSERT_TRUE(cursor);
    ASSERT_EQ(cursor->next(), SQL_SUCCESS);
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const TypeCase& c = cases[i];
      // Columns were selected in the order of the cases, so case i is column i + 1; the id itself
      // is not selected.
      ExpectReadsBack(cursor.get(), static_cast<std::uint16_t>(i + 1), id == 1 ? c.first : c.second,
                      c.column);
    }
    // The primary key allows one row per id, so a second next() must report the end.
    EXPECT_EQ(cursor->next(), DBXERR_EOF);
  }
}

// Follows one command through a series of runs. Four inserts show which values persist: two runs
// with the same pair give (1, one) twice, changing only parameter 2 gives (1, two), and preparing
// the identical text again keeps both values for another (1, two). After that, a different text
// and then close must each clear the values.
TEST_F(ParametersTest, ValuesStayUntilANewTextOrClose) {
  Execute(conn.get(), "drop table if exists param_life; create table param_life (a int, b text)");
  ASSERT_EQ(Prepare("insert into param_life values (?, ?)"), SQL_SUCCESS);
  SetParameters(command.get(), {P::Int32(1), P::Text("one")});
  ASSERT_EQ(Run(), SQL_SUCCESS) << ErrorText(command.get());
  ASSERT_EQ(Run(), SQL_SUCCESS) << ErrorText(command.get());               // the same values again
  ASSERT_EQ(SetParameter(command.get(), 2, P::Text("two")), SQL_SUCCESS);  // one new value
  ASSERT_EQ(Run(), SQL_SUCCESS) << ErrorText(command.get());
  ASSERT_EQ(Prepare("insert into param_life values (?, ?)"), SQL_SUCCESS);  // the same text
  ASSERT_EQ(Run(), SQL_SUCCESS) << ErrorText(command.get());
  EXPECT_EQ(ReadAll(Query(conn.get(), "select a, b from param_life order by b, a").get()),
            (std::vector<std::vector<std::string>>{
                {"1", "one"}, {"1", "one"}, {"1", "two"}, {"1", "two"}}));

  // getParameter of an input parameter reports blank and writes nothing.
  char value[8] = "abcdefg";
  // Starts at 0, so the 1 expected below must come from the call.
  std::int32_t blank = 0;
  EXPECT_EQ(command->getParameter(1, 0, value, sizeof value, &blank), SQL_SUCCESS);
  EXPECT_EQ(blank, 1);
  EXPECT_STREQ(value, "abcdefg");

  // Another text drops them: kept, they would not match its markers.
  ASSERT_EQ(Prepare("select count(*) from param_life"), SQL_SUCCESS);
  // The count belongs to the new text. The run that follows succeeds only if the two old values
  // are gone, since set values that do not match the markers are refused.
  EXPECT_EQ(MarkerCount(), 0);
  ASSERT_EQ(Run(), SQL_SUCCESS) << ErrorText(command.get());

  ASSERT_EQ(Prepare("select ?::int + 1"), SQL_SUCCESS);
  SetParameters(command.get(), {P::Int32(41)});
  ASSERT_EQ(Run(), SQL_SUCCESS) << ErrorText(command.get());
  ASSERT_EQ(cursor->next(), SQL_SUCCESS);
  EXPECT_EQ(ValueText(cursor.get(), 1), "42");
  // close drops them too: the text, prepared again, goes as written.
  EXPECT_EQ(command->close(), SQL_SUCCESS);
  // After close there is no text left to count markers in.
  EXPECT_EQ(MarkerCount(), 0);
  ASSERT_EQ(Prepare("select ?::int + 1"), SQL_SUCCESS);
  // With no value set, the marker count is not enforced: the ? reaches the server, which answers
  // with a syntax error instead of the driver refusing the run.
  EXPECT_EQ(Run(), SQL_ERROR);
  EXPECT_NE(ErrorText(command.get()).find("syntax error"), std::string::npos)
      << ErrorText(command.get());
}

TEST_F(ParametersTest, WithoutParametersTheTextGoesAsWritten) {
  // The process id identifies this connection's statements in the server log.
  const int backend = std::stoi(Scalar(conn.get(), "select pg_backend_pid()"));
  ServerLog log;
  const std::string sql =
      "select '?'::text as a, $$?$$ as b, \"?col\", data ? 'k' as has_k, data ?| array['x', 'k'] "
      "as any_k, data ?& array['x', 'k'] as all_k from (select '{\"k\": 1}'::jsonb as data, 7 as "
      "\"?col\") s";
  ASSERT_EQ(command->executeImmediate(sql.c_str(), cursor.Out()), SQL_SUCCESS)
      << ErrorText(command.get());
  ASSERT_EQ(cursor->next(), SQL_SUCCESS);
  std::vector<std::string> row;
  for (std::uint16_t c = 1; c <= 6; ++c) row.push_back(ValueText(cursor.get(), c));
  // Literal and dollar-quoted ? stay text, and "?col" is a column holding 7. The object has key k
  // but not x, so ? 'k' is true, ?| (any of x, k) is true and ?& (all of x, k) is false.
  EXPECT_EQ(row, (std::vector<std::string>{"?", "?", "7", "true", "true", "false"}));
  std::vector<std::string> sent = log.Statements(backend);
  // The log must hold the exact text, which shows that no ? was rewritten on the way.
  EXPECT_NE(std::find(sent.begin(), sent.end(), sql), sent.end()) << "not sent as written";
  EXPECT_EQ(MarkerCount(), 3);  // the operators count, but nothing is set
}

TEST_F(ParametersTest, OnlyRealMarkersAreNumbered) {
  // Puts a ? in a literal, a dollar quote, an identifier, both kinds of comment and an escape
  // string; only ?::int is a marker. The newline is needed to end the -- comment, which would
  // otherwise swallow the marker. In E'\'?' the escaped quote does not close the string, so its
  // value is '?.
  ASSERT_EQ(Prepare("select '?'::text as a, $$?$$ as b, \"?col\", -- ?\n"
                    " ?::int + 1 as p /* ? */, E'\\'?' as e from (select 7 as \"?col\") s"),
            SQL_SUCCESS);
  EXPECT_EQ(MarkerCount(), 1);
  SetParameters(command.get(), {P::Int32(41)});
  ASSERT_EQ(Run(), SQL_SUCCESS) << ErrorText(command.get());
  ASSERT_EQ(cursor->next(), SQL_SUCCESS);
  std::vector<std::string> row;
  for (std::uint16_t c = 1; c <= 5; ++c) row.push_back(ValueText(cursor.get(), c));
  EXPECT_EQ(row, (std::vector<std::string>{"?", "?", "7", "42", "'?"}));
}

TEST_F(ParametersTest, MarkersFollowTheServersStringSyntax) {
  // With standard_conforming_strings off, a backslash escapes in '...' too:
  // 'a\'?' is one literal, and the text has one marker where it would have
  // two with the setting on.
  const std::string sql = "select 'a\\'?' as a, ?::int as b, '?' as c";
  // Changed on the connection the command uses, before the text is prepared, so the first count
  // already follows the setting.
  Execute(conn.get(), "set standard_conforming_strings = off");
  ASSERT_EQ(Prepare(sql), SQL_SUCCESS);
  EXPECT_EQ(MarkerCount(), 1);
  SetParameters(command.get(), {P::Int32(5)});
  ASSERT_EQ(Run(), SQL_SUCCESS) << ErrorText(command.get());
  ASSERT_EQ(cursor->next(), SQL_SUCCESS);
  EXPECT_EQ(ValueText(cursor.get(), 1), "a'?");
  EXPECT_EQ(ValueText(cursor.get(), 2), "5");
  EXPECT_EQ(ValueText(cursor.get(), 3), "?");
  Execute(conn.get(), "set standard_conforming_strings = on");
  // Counted again without a new prepare. With the setting on, 'a\' is a complete literal and the ?
  // after it is a marker. The next quote opens a literal that runs up to '? and closes there, so
  // ?::int is hidden inside it and the last ? becomes the second marker.
  EXPECT_EQ(MarkerCount(), 2);
  // Executed again, the same text is read as the server now reads it.
  EXPECT_NE(Run(), SQL_SUCCESS);
  EXPECT_EQ(ErrorText(command.get()),
            "The statement has 2 parameter markers but 1 parameter is set; nothing was sent.");
  // Switching back is enough for the same command to run again: the text and the value 5 survived
  // the refused run.
  Execute(conn.get(), "set standard_conforming_strings = off");
  ASSERT_EQ(Run(), SQL_SUCCESS) << ErrorText(command.get());
  ASSERT_EQ(cursor->next(), SQL_SUCCESS);
  EXPECT_EQ(ValueText(cursor.get(), 2), "5");
  Execute(conn.get(), "set standard_conforming_strings = on");
}

TEST_F(ParametersTest, ANumberedMarkerWithParametersIsRefused) {
  // Numbered from $1, the ? markers would lend their values to a $n the
  // host wrote: refused, whole read or streamed, and nothing is sent.
  const int backend = std::stoi(Scalar(conn.get(), "select pg_backend_pid()"));
  // The $12 entry checks that the message names the whole number and not just $1. The last entry
  // has no ? at all and is still refused, because a parameter is set.
  const struct {
    const char* sql;
    const char* marker;
  } cases[] = {
      {"select $1::text, ?::text", "$1"},
      {"select ?::text as a, $12::text", "$12"},
      {"select $1::text", "$1"},
  };
  for (std::int32_t chunk : {0, 100}) {
    ASSERT_EQ(command->SetOption(commFetchChunkRows, chunk), SQL_SUCCESS);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.sql) + ", chunk " + std::to_string(chunk));
      // Created before Prepare, so the empty list expected at the end covers both Prepare and Run.
      ServerLog log;
      ASSERT_EQ(Prepare(c.sql), SQL_SUCCESS);
      SetParameters(command.get(), {P::Text("a")});
      EXPECT_EQ(Run(), SQL_ERROR);
      EXPECT_FALSE(cursor);
      EXPECT_EQ(ErrorText(command.get()),
                "The statement holds the numbered parameter marker " + std::string(c.marker) +
                    ", which cannot be mixed with ? parameter markers: it would silently take "
                    "the value of the parameter set for a ? marker. Write ? for every "
                    "parameter; nothing was sent.");
      EXPECT_EQ(log.Statements(backend), std::vector<std::string>{});
    }
  }
  // A $n inside a literal, a dollar quote, an identifier or a comment is text.
  ASSERT_EQ(Prepare("select '$1' as a, $q$ $2 $q$ as b, ?::text as \"$3\" -- $4"), SQL_SUCCESS);
  // One value for one marker: if any of the quoted or commented $n counted, this run would be
  // refused like the cases above.
  SetParameters(command.get(), {P::Text("c")});
  ASSERT_EQ(Run(), SQL_SUCCESS) << ErrorText(command.get());
  ASSERT_EQ(cursor->next(), SQL_SUCCESS);
  EXPECT_EQ(ValueText(cursor.get(), 1), "$1");
  EXPECT_EQ(ValueText(cursor.get(), 2), " $2 ");
  EXPECT_EQ(ValueText(cursor.get(), 3), "c");
  // Without parameters the text goes as written, and the server refuses $1
  // at once, streamed too.
  for (std::int32_t chunk : {0, 100}) {
    SCOPED_TRACE("chunk " + std::to_string(chunk));
    // Clears the value set above, so that the statement runs with no parameters and takes the path
    // on which the text is not examined for $n.
    command->close();
    ASSERT_EQ(command->SetOption(commFetchChunkRows, chunk), SQL_SUCCESS);
    EXPECT_EQ(command->executeImmediate("select $1::text", cursor.Out()), SQL_ERROR);
    EXPECT_FALSE(cursor);
    EXPECT_NE(ErrorText(command.get()).find("there is no parameter $1"), std::string::npos)
        << ErrorText(command.get());
  }
}

TEST_F(ParametersTest, ChunkedReadsTakeParametersToo) {
  ASSERT_EQ(command->SetOption(commFetchChunkRows, 3), SQL_SUCCESS);
  // Seven numbers without 4 leave six rows, so chunks of three give 1, 2, 3 and then 5, 6, 7.
  // Reading has to cross from one chunk to the next and stop exactly where the second ends.
  ASSERT_EQ(Prepare("select g from generate_series(1, ?) g where g <> ? order by g"), SQL_SUCCESS);
  SetParameters(command.get(), {P::Int32(7), P::Int32(4)});
  ASSERT_EQ(Run(), SQL_SUCCESS) << ErrorText(command.get());
  EXPECT_EQ(ReadAll(cursor.get()),
            (std::vector<std::vector<std::string>>{{"1"}, {"2"}, {"3"}, {"5"}, {"6"}, {"7"}}));
}

TEST_F(ParametersTest, RefusalsSayWhyAndLeaveTheConnectionUsable) {
  Execute(conn.get(), "drop table if exists param_err; create table param_err (a int)");
  // Runs on the same connection as the refused command, so each call shows both that no row was
  // added and that the connection still answers.
  auto count = [&] { return Scalar(conn.get(), "select count(*) from param_err"); };

  struct CountCase {
    std::vector<P> values;
    std::string text;
  } const counts[] = {
      {{P::Int32(1)},
       "The statement has 2 parameter markers but 1 parameter is set; nothing was sent."},
      {{P::Int32(1), P::Int32(2), P::Int32(3)},
       "The statement has 2 parameter markers but 3 parameters are set; nothing was sent."},
  };
  for (const CountCase& c : counts) {
    ASSERT_EQ(Prepare("select 1"), SQL_SUCCESS);  // drops the values of the last round
    // Two markers, so one value is too few and three are too many; each case expects its own
    // wording, singular or plural.
    ASSERT_EQ(Prepare("insert into param_err values (?), (?)"), SQL_SUCCESS);
    SetParameters(command.get(), c.values);
    EXPECT_EQ(Run(), SQL_ERROR);
    EXPECT_EQ(ErrorText(command.get()), c.text);
  }
  ASSERT_EQ(Prepare("insert into param_err values (?), (?), (?)"), SQL_SUCCESS);
  ASSERT_EQ(SetParameter(command.get(), 1, P::Int32(1)), SQL_SUCCESS);
  // Setting 1 and 3 leaves a gap at 2. The highest number matches the three markers, so the
  // refusal has to name the missing parameter instead of a wrong count.
  ASSERT_EQ(SetParameter(command.get(), 3, P::Int32(3)), SQL_SUCCESS);
  EXPECT_EQ(Run(), SQL_ERROR);
  EXPECT_EQ(ErrorText(command.get()), "Parameter 2 of 3 is not set; nothing was sent.");
  EXPECT_EQ(count(), "0");

  // What cannot be sent is refused at once, and a refused value leaves its
  // parameter unset rather than at an older value.
  std::int32_t v = 0;
  // Parameter 1 still holds the value set earlier, and this refused call must clear it.
  EXPECT_EQ(command->setParameter(1, 0, paramIN, fldADT, 0, 0, 0, sizeof v, &v, 0), SQL_ERROR);
  EXPECT_EQ(ErrorText(command.get()),
            "Parameter 1: fldADT (logical type 20) values cannot be sent as parameters.");
  // Closes the gap at 2, so parameter 1 is the only one that can be missing. The error below then
  // proves that the refused value did not leave the old one in place.
  ASSERT_EQ(SetParameter(command.get(), 2, P::Int32(2)), SQL_SUCCESS);
  EXPECT_EQ(Run(), SQL_ERROR);
  EXPECT_EQ(ErrorText(command.get()), "Parameter 1 of 3 is not set; nothing was sent.");
  EXPECT_EQ(command->setParameter(1, 0, paramOUT, fldINT32, 0, 0, 0, sizeof v, &v, 0), SQL_ERROR);
  EXPECT_EQ(ErrorText(command.get()),
            "Parameter 1 is an output parameter; only input parameters are supported.");
  // Numbers are 1-based, so 0 is rejected when it is set and not left for execute to find.
  EXPECT_EQ(command->setParameter(0, 0, paramIN, fldINT32, 0, 0, 0, sizeof v, &v, 0), SQL_ERROR);
  EXPECT_EQ(ErrorText(command.get()), "Parameter numbers start at 1.");
  EXPECT_EQ(count(), "0");

  // A value the server cannot take for the type it infers: its own text.
  ASSERT_EQ(Prepare("insert into param_err values (?)"), SQL_SUCCESS);
  // The value goes to an int column, so the server reads the text as an integer and rejects it.
  // The error must carry the server's wording and the offending text.
  SetParameters(command.get(), {P::Text("12abc")});
  EXPECT_EQ(Run(), SQL_ERROR);
  std::string refused = ErrorText(command.get());
  EXPECT_NE(refused.find("invalid input syntax"), std::string::npos) << refused;
  EXPECT_NE(refused.find("12abc"), std::string::npos) << refused;
  // Replaces only the value; the prepared text survives the server's error. The final count of 1
  // shows that this is the only insert in the test that took effect.
  SetParameters(command.get(), {P::Text("12")});
  ASSERT_EQ(Run(), SQL_SUCCESS) << ErrorText(command.get());
  EXPECT_EQ(count(), "1");
}

}  // namespace
}  // namespace bwk::test
