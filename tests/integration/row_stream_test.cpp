// Streaming a statement's rows as they arrive (command option 64): no
// transaction and no server object of the driver's own, other work on the
// connection while a stream is open, releasing a stream early, failures in
// the middle of one, and column descriptions that no later value exceeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/cursor_reader.h"
#include "tests/support/host.h"
#include "tests/support/host_parameters.h"
#include "tests/support/process_stats.h"
#include "tests/support/server_log.h"
#include "tests/support/test_env.h"

namespace bwk::test {
namespace {

// Sets option 64 to `rows` on a new command. With 0 the command reads its result whole, which lets
// the tests further down run the same statement with and without streaming through this one
// helper.
Held<ISQLCommand> StreamingCommand(ISQLConnection* conn, std::int32_t rows) {
  Held<ISQLCommand> command;
  EXPECT_EQ(conn->getSQLCommand(command.Out()), SQL_SUCCESS);
  EXPECT_EQ(command->SetOption(commFetchChunkRows, rows), SQL_SUCCESS);
  return command;
}

// Only the cursor is handed back. The command is local and let go on return, so the tests built on
// this also rely on a cursor working on after its command is gone.
Held<ISQLCursor> Stream(ISQLConnection* conn, const std::string& sql, std::int32_t rows) {
  auto command = StreamingCommand(conn, rows);
  // The option is read back as well as set, so a value that was accepted but not kept shows up
  // here and not as a puzzling result later.
  std::int32_t set = 0;
  EXPECT_EQ(command->GetOption(commFetchChunkRows, &set, 4, nullptr), SQL_SUCCESS);
  EXPECT_EQ(set, rows);
  Held<ISQLCursor> cursor;
  EXPECT_EQ(command->executeImmediate(sql.c_str(), cursor.Out()), SQL_SUCCESS)
      << ErrorText(command.get());
  // Callers use the cursor without checking it, and EXPECT lets the function run on, so a missing
  // cursor has to end the test here.
  if (!cursor) throw std::runtime_error("no cursor for " + sql);
  return cursor;
}

// A value as text; a BLOB column's whole bytes.
std::string Cell(ISQLCursor* cursor, std::uint16_t column) {
  // The described type chooses the way in: a BLOB takes two calls, its size first and then its
  // bytes into a buffer of just that size, while other types go through ValueText.
  ColumnDescription d = Describe(cursor, column);
  if (d.type != fldBLOB) return ValueText(cursor, column);
  std::uint32_t size = 0;
  std::int32_t blank = 0;
  if (cursor->getBlobSize(column, &size, &blank) != SQL_SUCCESS) {
    throw std::runtime_error("getBlobSize: " + ErrorText(cursor));
  }
  // A null BLOB becomes the text NULL and is told apart by the flag, not by its size; an empty one
  // gives an empty string.
  if (blank) return "NULL";
  std::string bytes(size, '\0');
  if (cursor->getBlob(column, bytes.data(), &blank, size) != SQL_SUCCESS) {
    throw std::runtime_error("getBlob: " + ErrorText(cursor));
  }
  return bytes;
}

// One reading of a cursor, each value as text. `end` tells the endings apart: SQL_SUCCESS means
// the limit stopped the reading, DBXERR_EOF that the rows ran out, SQL_ERROR that it failed.
// `error` is filled in the last case alone, and the rows read before it are kept.
struct Reading {
  std::vector<std::vector<std::string>> rows;
  SQLResult end = SQL_SUCCESS;  // what next answered last
  std::string error;
};

// Reads up to `limit` rows (all with -1) and notes how the reading ended.
Reading Read(ISQLCursor* cursor, long limit = -1) {
  std::uint16_t count = 0;
  cursor->getColumnCount(&count);
  Reading r;
  // The limit is tested before next is called, so a limited reading never asks for a row beyond
  // it. With a limit of 3 on ten rows next runs three times and the following Read goes on at row
  // 4.
  while (limit < 0 || static_cast<long>(r.rows.size()) < limit) {
    r.end = cursor->next();
    if (r.end != SQL_SUCCESS) {
      if (r.end == SQL_ERROR) r.error = ErrorText(cursor);
      break;
    }
    std::vector<std::string> row;
    for (std::uint16_t c = 1; c <= count; ++c) row.push_back(Cell(cursor, c));
    r.rows.push_back(std::move(row));
  }
  return r;
}

// The rows Read gives for a one-column series, both ends included: Series(3, 4) is {"3"}, {"4"},
// and Series(7, 7) is a single row.
std::vector<std::vector<std::string>> Series(int from, int to) {
  std::vector<std::vector<std::string>> rows;
  for (int i = from; i <= to; ++i) rows.push_back({std::to_string(i)});
  return rows;
}

// The 2500 rows do not divide by 1000, so the larger chunk size also covers a last batch of only
// 500 rows. Asking again after the end must give the end again.
TEST(RowStream, EveryRowOnceWithNoStatementOfItsOwn) {
  for (std::int32_t chunk : {1, 1000}) {
    SCOPED_TRACE("chunk " + std::to_string(chunk));
    auto conn = ConnectSuper();
    // The process id is needed to pick this connection's entries out of the log. It is fetched
    // before the log is opened because the query for it runs on the same connection.
    int pid = std::stoi(Scalar(conn.get(), "select pg_backend_pid()"));
    ServerLog log;
    auto cursor = Stream(conn.get(), "select g from generate_series(1, 2500) g;", chunk);
    Reading r = Read(cursor.get());
    EXPECT_EQ(r.end, DBXERR_EOF);
    EXPECT_EQ(r.rows, Series(1, 2500));
    EXPECT_EQ(cursor->next(), DBXERR_EOF);
    // No begin, declare, fetch or commit: the statement runs as it is.
    EXPECT_EQ(log.Statements(pid), std::vector<std::string>{});
    // now() stands still at the start of the transaction while statement_timestamp() moves with
    // each statement. They are equal only if this select began its own transaction, so "true"
    // shows that the stream left none open.
    EXPECT_EQ(Scalar(conn.get(), "select now() = statement_timestamp()"), "true");
  }
}

// The three loops make eight cases. Each takes a new connection and a new table, so the single
// inserted row is the only thing the rollback has to undo.
TEST(RowStream, HostTransactionUntouched) {
  // Begun through the interface or by a statement, before the stream or
  // while it is open; the stream read to its end or released early: the
  // host's rollback still undoes its work.
  for (bool byStatement : {false, true}) {
    for (bool beganFirst : {true, false}) {
      for (long readRows : {-1L, 3L}) {
        SCOPED_TRACE(std::string(byStatement ? "begun by statement" : "begun by beginTransaction") +
                     (beganFirst ? ", before the stream" : ", while it is open") +
                     (readRows < 0 ? ", read to the end" : ", released early"));
        auto conn = ConnectSuper();
        Execute(conn.get(), "drop table if exists stream_tx; create table stream_tx(a int)");
        // The insert follows the begin at once, giving the transaction work whose fate can be
        // seen. Called while the stream is open, both statements also count as other work on its
        // connection.
        auto begin = [&] {
          if (byStatement) {
            Execute(conn.get(), "begin");
          } else {
            ASSERT_EQ(conn->beginTransaction(0), SQL_SUCCESS);
          }
          Execute(conn.get(), "insert into stream_tx values (1)");
        };
        if (beganFirst) begin();
        {
          auto cursor = Stream(conn.get(), "select g from generate_series(1, 10) g", 4);
          if (!beganFirst) begin();
          // With a limit of 3 the cursor goes out of scope with seven of its ten rows unread; that
          // is the early release.
          Reading r = Read(cursor.get(), readRows);
          EXPECT_EQ(r.rows.size(), readRows < 0 ? 10u : 3u);
        }
        // Still inside the host's transaction, and not aborted.
        EXPECT_EQ(Scalar(conn.get(), "select count(*) from stream_tx"), "1");
        // Here "false" is wanted: the transaction started with an earlier statement, so now() lies
        // behind statement_timestamp(). "true" would mean that the host's transaction had ended
        // with the stream.
        EXPECT_EQ(Scalar(conn.get(), "select now() = statement_timestamp()"), "false");
        ASSERT_EQ(conn->rollback(0), SQL_SUCCESS);
        EXPECT_EQ(Scalar(conn.get(), "select count(*) from stream_tx"), "0");
      }
    }
  }
}

TEST(RowStream, OtherWorkDuringAStreamKeepsBoth) {
  auto conn = ConnectSuper();
  Execute(conn.get(), "drop table if exists stream_other; create table stream_other(a int)");
  auto cursor = Stream(conn.get(), "select g from generate_series(1, 10) g", 2);
  // With chunks of two, stopping after three rows leaves the reading in the middle of a batch,
  // with later rows still to come when the other work begins.
  Reading first = Read(cursor.get(), 3);
  ASSERT_EQ(first.rows, Series(1, 3));

  // A statement, a failing one, a metadata request and a transaction call.
  auto command = StreamingCommand(conn.get(), 0);
  Held<ISQLCursor> none;
  ASSERT_EQ(command->executeImmediate("insert into stream_other values (1)", none.Out()),
            SQL_SUCCESS);
  std::uint32_t affected = 0;
  command->getRowsAffected(&affected);
  EXPECT_EQ(affected, 1u);
  // This runs outside a transaction block, so the failure is the statement's alone; neither the
  // insert before it nor the open stream may suffer from it.
  EXPECT_EQ(command->executeImmediate("select 1/0", none.Out()), SQL_ERROR);
  Held<ISQLMetaData> metadata;
  ASSERT_EQ(conn->getSQLMetaData(metadata.Out()), SQL_SUCCESS);
  Held<ISQLCursor> tables;
  ASSERT_EQ(metadata->getTables("stream_other", maskAny, tables.Out()), SQL_SUCCESS)
      << ErrorText(metadata.get());
  EXPECT_EQ(Read(tables.get()).rows.size(), 1u);
  ASSERT_EQ(conn->beginTransaction(0), SQL_SUCCESS);
  ASSERT_EQ(conn->commit(0), SQL_SUCCESS);

  // The stream's remaining rows, all of them.
  Reading rest = Read(cursor.get());
  EXPECT_EQ(rest.end, DBXERR_EOF);
  EXPECT_EQ(rest.rows, Series(4, 10));
  cursor.reset();
  // The insert is no part of any transaction of the stream's.
  PgSide side;
  // A second connection sees only committed rows. A count of 1 therefore shows that the insert was
  // committed on its own, not held in a transaction that the stream kept open.
  EXPECT_EQ(side.Value("select count(*) from stream_other"), "1");
}

TEST(RowStream, TwoStreamsAlternateToTheirEnds) {
  auto conn = ConnectSuper();
  auto a = Stream(conn.get(), "select g from generate_series(1, 10) g", 4);
  auto b = Stream(conn.get(), "select g from generate_series(101, 110) g", 2);
  Reading ra, rb;
  // Ten rows take ten steps, and each of those ends with SQL_SUCCESS because the limit of 1 stops
  // it. The eleventh step finds no row and is the one that puts DBXERR_EOF into `end`.
  for (int i = 0; i < 11; ++i) {
    Reading stepA = Read(a.get(), 1);
    Reading stepB = Read(b.get(), 1);
    for (auto& row : stepA.rows) ra.rows.push_back(row);
    for (auto& row : stepB.rows) rb.rows.push_back(row);
    ra.end = stepA.end;
    rb.end = stepB.end;
  }
  EXPECT_EQ(ra.rows, Series(1, 10));
  EXPECT_EQ(rb.rows, Series(101, 110));
  EXPECT_EQ(ra.end, DBXERR_EOF);
  EXPECT_EQ(rb.end, DBXERR_EOF);
  // A third one, after both, on the same connection.
  EXPECT_EQ(Read(Stream(conn.get(), "select 7", 2).get()).rows, Series(7, 7));
}

TEST(RowStream, ReleaseOfAChangingStatementLetsItFinish) {
  // Cancelling would undo the insert the host asked for; see also
  // stream_release_test.cpp.
  auto conn = ConnectSuper();
  Execute(conn.get(), "drop table if exists stream_ins; create table stream_ins(a int)");
  {
    auto cursor = Stream(conn.get(),
                         "insert into stream_ins select g from generate_series(1, 5000) g "
                         "returning a",
                         10);
    // Five rows are half of the first chunk of ten, so nearly all of the 5000 are unread when the
    // scope closes. The count afterwards must still be 5000.
    EXPECT_EQ(Read(cursor.get(), 5).rows.size(), 5u);
  }
  EXPECT_EQ(Scalar(conn.get(), "select count(*) from stream_ins"), "5000");
}

TEST(RowStream, ErrorMidStreamIsAnError) {
  auto conn = ConnectSuper();
  for (std::int32_t chunk : {1, 100}) {
    SCOPED_TRACE("chunk " + std::to_string(chunk));
    // The divisor 3001 - g becomes zero at g = 3001, so at most 3000 rows can come before the
    // error. The check is an upper bound: how many of them are delivered is left open.
    auto cursor =
        Stream(conn.get(), "select 1 / (3001 - g) from generate_series(1, 5000) g", chunk);
    Reading r = Read(cursor.get());
    EXPECT_EQ(r.end, SQL_ERROR);
    EXPECT_LE(r.rows.size(), 3000u);
    EXPECT_NE(r.error.find("division by zero"), std::string::npos) << r.error;
    // Trimmed: only a command's execute hands the server's text on untrimmed.
    EXPECT_TRUE(!r.error.empty() && r.error.back() != '\n') << r.error;
    // It stays an error.
    EXPECT_EQ(cursor->next(), SQL_ERROR);
    // The failed stream must not block its connection: the next statement runs, and the second
    // round of the loop streams on the same one.
    EXPECT_EQ(Scalar(conn.get(), "select 1"), "1");
  }
}

TEST(RowStream, TerminatedBackendIsAnError) {
  auto conn = ConnectSuper();
  int pid = std::stoi(Scalar(conn.get(), "select pg_backend_pid()"));
  // Ten million rows keep the statement running while another connection ends its server process.
  // A short result could have arrived completely before that and would then end without an error.
  auto cursor = Stream(conn.get(), "select generate_series(1, 10000000)", 1000);
  ASSERT_EQ(cursor->next(), SQL_SUCCESS);
  PgSide side;
  side.Exec("select pg_terminate_backend(" + std::to_string(pid) + ")");
  Reading r = Read(cursor.get());
  EXPECT_EQ(r.end, SQL_ERROR);
  // One row was taken by next before this reading, so 9999999 would be all the others. Fewer shows
  // that the stream really was cut off.
  EXPECT_LT(r.rows.size(), 9999999u);
  EXPECT_FALSE(r.error.empty());
}

TEST(RowStream, DisconnectMidStreamIsAnError) {
  auto conn = ConnectSuper();
  auto cursor = Stream(conn.get(), "select g from generate_series(1, 100) g", 4);
  ASSERT_EQ(Read(cursor.get(), 2).rows, Series(1, 2));
  ASSERT_EQ(conn->disconnect(), SQL_SUCCESS);
  // The rows of the batch in hand (none in single-row mode), then an
  // error, never the end.
  Reading r = Read(cursor.get());
  EXPECT_EQ(r.end, SQL_ERROR);
  auto inHand = Series(3, 4);
  // How many rows were in hand is left open, so the expected list is cut to the number read: none,
  // 3 alone, or 3 and 4 all pass. Any more would make resize add empty rows, which match nothing.
  inHand.resize(r.rows.size());
  EXPECT_EQ(r.rows, inHand);
  EXPECT_EQ(r.error, "The server connection was closed before all rows arrived.");
  // A new server connection on the same host connection is not the old one.
  const auto& env = Env();
  ASSERT_EQ(conn->connect(env.ServerName().c_str(), env.superuser.c_str(), ""), SQL_SUCCESS);
  // The reconnected host connection works, as the next line shows, but the old cursor belongs to
  // the server connection that was closed and must go on failing.
  EXPECT_EQ(cursor->next(), SQL_ERROR);
  EXPECT_EQ(Scalar(conn.get(), "select 1"), "1");
}

TEST(RowStream, ValuesLongerThanAnyEarlierRowArriveWhole) {
  auto conn = ConnectSuper();
  // Every value grows with g, so the first row is the shortest of all. Room measured from the
  // first row or the first chunk would cut the later ones; at g = 50 the first text has 2000
  // characters, 4000 bytes in UTF8.
  const std::string sql =
      "select g, repeat('é', g * 40) as t, repeat('ß', g)::varchar(50) as v, "
      "decode(repeat('00ff', g * 30), 'hex') as b, repeat('y', g)::char(50) as c "
      "from generate_series(1, 50) g";
  auto cursor = Stream(conn.get(), sql, 5);
  auto columns = DescribeAll(cursor.get());
  ASSERT_EQ(columns.size(), 5u);
  EXPECT_EQ(columns[1].type, fldBLOB);
  EXPECT_EQ(columns[1].subtype, fldstMEMO);
  EXPECT_EQ(columns[2].type, fldZSTRING);
  EXPECT_EQ(columns[2].length, 200u);  // 50 characters of up to 4 bytes in UTF8
  EXPECT_EQ(columns[3].type, fldBLOB);
  EXPECT_EQ(columns[3].subtype, 0);
  EXPECT_EQ(columns[4].length, 200u);
  Reading r = Read(cursor.get());
  ASSERT_EQ(r.end, DBXERR_EOF);
  ASSERT_EQ(r.rows.size(), 50u);
  for (int g = 1; g <= 50; ++g) {
    const auto& row = r.rows[g - 1];
    std::string t, v, b;
    for (int i = 0; i < g * 40; ++i) t += "é";
    for (int i = 0; i < g; ++i) v += "ß";
    // The length is passed explicitly because the literal starts with a zero byte; taken as a C
    // string it would be empty.
    for (int i = 0; i < g * 30; ++i) b += std::string("\x00\xff", 2);
    EXPECT_EQ(row[1], t) << g;
    EXPECT_EQ(row[2], v) << g;
    EXPECT_EQ(row[3], b) << g;
    // char(50) comes back padded to its declared width: for g = 3 that is three letters and 47
    // spaces.
    EXPECT_EQ(row[4], std::string(g, 'y') + std::string(50 - g, ' ')) << g;
  }
}

// A client that asks for SQL_ASCII receives the database's bytes as they are
// stored, so a declared column gets room for the database's widest
// characters; a single-byte client encoding is converted to and needs one
// byte a character.
TEST(RowStream, DeclaredRoomHoldsTheBytesTheClientEncodingReceives) {
  auto conn = ConnectSuper();
  if (Scalar(conn.get(), "show server_encoding") != "UTF8") {
    GTEST_SKIP() << "the database is not in UTF8";
  }
  // The letters are made on the server by chr, so the statement itself is plain ASCII and means
  // the same under both client encodings.
  const std::string sql =
      "select repeat(chr(223), g)::varchar(5) as v, repeat(chr(233), g)::char(5) as c"
      " from generate_series(1, 5) g";
  // `length` is the room for five declared characters: 5 * 4 = 20 bytes when UTF8 bytes arrive
  // unconverted, 5 * 1 = 5 when they are converted to LATIN1.
  struct Case {
    const char* encoding;
    std::uint32_t length;
    const char* sharpS;  // the two letters as the client receives them
    const char* eAcute;
  } cases[] = {
      {"SQL_ASCII", 20, "\xc3\x9f", "\xc3\xa9"},
      {"LATIN1", 5, "\xdf", "\xe9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encoding);
    Execute(conn.get(), std::string("set client_encoding to '") + c.encoding + "'");
    auto cursor = Stream(conn.get(), sql, 2);
    EXPECT_EQ(Describe(cursor.get(), 1).length, c.length);
    EXPECT_EQ(Describe(cursor.get(), 2).length, c.length);
    Reading r = Read(cursor.get());
    ASSERT_EQ(r.end, DBXERR_EOF) << r.error;
    ASSERT_EQ(r.rows.size(), 5u);
    for (int g = 1; g <= 5; ++g) {
      std::string v, e;
      for (int i = 0; i < g; ++i) v += c.sharpS;
      for (int i = 0; i < g; ++i) e += c.eAcute;
      EXPECT_EQ(r.rows[g - 1][0], v) << g;
      // Padding counts characters, not bytes, so there are 5 - g spaces in either encoding,
      // although the letters before them take two bytes each under SQL_ASCII.
      EXPECT_EQ(r.rows[g - 1][1], e + std::string(5 - g, ' ')) << g;
    }
  }
}

// A name holds at most 63 bytes as the database stores it; converted to the
// client's encoding each of them may take a character of its widest (an é
// of a LATIN1 database is two bytes in UTF8).
TEST(RowStream, NamesConvertedToTheClientEncodingArriveWhole) {
  const std::string database = "bwk_stream_latin1";
  {
    PgSide side;
    // The database is created once and stays for later runs. PostgreSQL has no "if not exists" for
    // this statement, hence the look into pg_database first; template0 is the template that allows
    // an encoding of its own.
    if (side.Value("select count(*) from pg_database where datname = '" + database + "'") == "0") {
      side.Exec("create database " + database +
                " encoding 'LATIN1' lc_collate 'C' lc_ctype 'C' template template0");
    }
  }
  auto conn = NewConnection();
  const std::string server = Env().host + ":" + Env().port + "/" + database;
  ASSERT_EQ(conn->connect(server.c_str(), Env().superuser.c_str(), ""), SQL_SUCCESS)
      << ErrorText(conn.get());
  Execute(conn.get(), "set client_encoding to 'UTF8'");
  auto cursor = Stream(conn.get(), "select repeat(chr(233), 63)::name as n", 10);
  // The room is 63 stored bytes times the 4 bytes of the widest UTF8 character, 252. This name
  // fills the limit with 63 letters and arrives as 126 bytes.
  EXPECT_EQ(Describe(cursor.get(), 1).length, 63u * 4);
  Reading r = Read(cursor.get());
  ASSERT_EQ(r.end, DBXERR_EOF) << r.error;
  ASSERT_EQ(r.rows.size(), 1u);
  std::string name;
  for (int i = 0; i < 63; ++i) name += "\xc3\xa9";
  EXPECT_EQ(r.rows[0][0], name);
  // Unconverted, the stored bytes are all there is.
  Execute(conn.get(), "set client_encoding to 'LATIN1'");
  auto same = Stream(conn.get(), "select repeat(chr(233), 63)::name as n", 10);
  EXPECT_EQ(Describe(same.get(), 1).length, 63u);
  EXPECT_EQ(Read(same.get()).rows.at(0).at(0), std::string(63, '\xe9'));
}

TEST(RowStream, ColumnsDescribedFromTheDeclarationAlone) {
  auto conn = ConnectSuper();
  // Declared lengths are in characters and described in bytes, four to a character: varchar(20)
  // gives 80 and char(3) gives 12. Types that declare no limit, such as text, plain varchar, json
  // and arrays, are described as memo BLOBs of length 0.
  struct Case {
    const char* expression;
    std::uint16_t type;
    std::uint16_t subtype;
    std::uint32_t length;
  } cases[] = {
      {"'a'::varchar(20)", fldZSTRING, 0, 80},
      {"'a'::char(3)", fldZSTRING, fldstFIXED, 12},
      {"'a'::text", fldBLOB, fldstMEMO, 0},
      {"'a'::varchar", fldBLOB, fldstMEMO, 0},
      {"'a'::name", fldZSTRING, 0, 63},
      {"'8a0e1e5e-7c55-4bd4-9f5b-7ae1b5c3c7c1'::uuid", fldZSTRING, 0, 36},
      {"'{\"a\": 1}'::json", fldBLOB, fldstMEMO, 0},
      {"array[1, 2]", fldBLOB, fldstMEMO, 0},
      {"'\\x00'::bytea", fldBLOB, 0, 0},
      {"1::int4", fldINT32, 0, 4},
      {"now()::timestamp", fldDATETIME, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    auto cursor = Stream(conn.get(), std::string("select ") + c.expression + " as x", 10);
    ColumnDescription d = Describe(cursor.get(), 1);
    EXPECT_EQ(d.type, c.type);
    EXPECT_EQ(d.subtype, c.subtype);
    // The length of a date and time column is not compared, so the 0 in its row of the table means
    // nothing.
    if (c.type != fldDATETIME) {
      EXPECT_EQ(d.length, c.length);
    }
    EXPECT_EQ(Read(cursor.get()).end, DBXERR_EOF);
  }
  auto numeric = Stream(conn.get(), "select 1.5::numeric as n, 1.5::numeric(10,2) as m", 10);
  // A numeric without a declared precision gets the fixed description 64 and 32, since no value
  // has been looked at; numeric(10,2) keeps its own figures.
  EXPECT_EQ(Describe(numeric.get(), 1).precision, 64);
  EXPECT_EQ(Describe(numeric.get(), 1).scale, 32);
  EXPECT_EQ(Describe(numeric.get(), 2).precision, 10);
  EXPECT_EQ(Describe(numeric.get(), 2).scale, 2);
  // The whole read keeps describing from the values.
  auto whole = Query(conn.get(), "select 'abc'::text as t");
  EXPECT_EQ(Describe(whole.get(), 1).type, fldZSTRING);
}

TEST(RowStream, EveryStatementBehavesAsWithoutTheOption) {
  // Data-modifying statements, SELECT INTO and a plain insert: the same rows,
  // the same count and the same table afterwards, with the option or not.
  struct Case {
    const char* sql;
  } cases[] = {
      {"with x as (insert into stream_same values (7) returning a) select a * 2 from x"},
      {"insert into stream_same values (8), (9) returning a"},
      {"select 5 as a into stream_same_copy"},
      {"insert into stream_same values (10)"},
      {"update stream_same set a = a returning a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    std::vector<std::string> outcomes;
    // Each run starts from a new connection and a table holding just 1, so the two outcomes can be
    // compared as whole strings. For the first statement both should show row 14, table 1,7 and
    // copy 0.
    for (std::int32_t rows : {0, 2}) {
      auto conn = ConnectSuper();
      Execute(conn.get(),
              "drop table if exists stream_same, stream_same_copy; "
              "create table stream_same(a int); insert into stream_same values (1)");
      auto command = StreamingCommand(conn.get(), rows);
      Held<ISQLCursor> cursor;
      ASSERT_EQ(command->executeImmediate(c.sql, cursor.Out()), SQL_SUCCESS)
          << ErrorText(command.get());
      std::uint32_t affected = 0;
      command->getRowsAffected(&affected);
      std::string outcome = "affected " + std::to_string(affected) + "; rows";
      // A statement that returns no rows may leave no cursor; its outcome then has nothing after
      // "rows", which must hold with and without the option.
      if (cursor) {
        for (const auto& row : Read(cursor.get()).rows) outcome += " " + row[0];
      }
      cursor.reset();
      outcome += "; table " + Scalar(conn.get(),
                                     "select string_agg(a::text, ',' order by a) "
                                     "from stream_same");
      outcome += "; copy " + Scalar(conn.get(),
                                    "select count(*) from pg_class "
                                    "where relname = 'stream_same_copy'");
      outcomes.push_back(outcome);
    }
    EXPECT_EQ(outcomes[0], outcomes[1]);
  }
}

TEST(RowStream, FailuresReportedAsWithoutTheOption) {
  auto conn = ConnectSuper();
  auto command = StreamingCommand(conn.get(), 2);
  Held<ISQLCursor> cursor;
  EXPECT_EQ(command->executeImmediate("select * from no_such_table", cursor.Out()), SQL_ERROR);
  EXPECT_NE(ErrorText(command.get()).find("no_such_table"), std::string::npos);
  EXPECT_EQ(command->executeImmediate("", cursor.Out()), SQL_ERROR);
  EXPECT_EQ(ErrorText(command.get()), "Query is empty");
  // Several statements in one text are read whole.
  ASSERT_EQ(
      command->executeImmediate("select 1; select g from generate_series(1, 3) g", cursor.Out()),
      SQL_SUCCESS);
  // The rows are those of the last statement in the text; the single row of "select 1" does not
  // appear.
  EXPECT_EQ(Read(cursor.get()).rows, Series(1, 3));
  EXPECT_EQ(Scalar(conn.get(), "select now() = statement_timestamp()"), "true");
}

// Prepares `sql` on a command with option 64 at `rows` (0: read whole), sets
// `values` and executes it.
SQLResult ExecuteWith(ISQLConnection* conn, std::int32_t rows, const std::string& sql,
                      const std::vector<HostParameter>& values, Held<ISQLCommand>& command,
                      Held<ISQLCursor>& cursor) {
  // The command goes to the caller, not just the result code, because the text of a failure is
  // read from it afterwards. The option is set before the statement is prepared and executed.
  command = StreamingCommand(conn, rows);
  EXPECT_EQ(command->prepare(sql.c_str(), 0), SQL_SUCCESS);
  SetParameters(command.get(), values);
  return command->execute(cursor.Out());
}

TEST(RowStream, ParametersGiveTheSameRowsAsWithoutTheOption) {
  using P = HostParameter;
  // The values hold what would do damage if pasted into the text: quotes, a backslash, "$1" and
  // "?" in one, a zero byte in another. The first statement leaves out g = 7 and so returns 2499
  // rows.
  struct Case {
    const char* sql;
    std::vector<P> values;
  } const cases[] = {
      {"select g, ?::text || g from generate_series(1, ?) g where g <> ? order by g",
       {P::Text("quote ' backslash \\ $1 ?"), P::Int32(2500), P::Int32(7)}},
      {"select encode(?::bytea, 'hex'), ?::int is null, ?::timestamp(3), ?::numeric",
       {P::Bytes(std::string("\0\x01\\\xff", 4)), P::Null(fldINT32),
        P::Stamp(2024, 2, 29, 23, 59, 58, 123), P::Bcd("-12345678901234567890.125")}},
      {"with x as (insert into stream_param values (?), (?) returning a) "
       "select a * 2 from x order by 1",
       {P::Int32(5), P::Int32(6)}},
      {"update stream_param set a = a + ? returning a", {P::Int32(100)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    std::vector<std::string> outcomes;
    for (std::int32_t rows : {0, 1, 1000}) {
      auto conn = ConnectSuper();
      Execute(conn.get(),
              "drop table if exists stream_param; create table stream_param(a int); "
              "insert into stream_param values (1)");
      Held<ISQLCommand> command;
      Held<ISQLCursor> cursor;
      ASSERT_EQ(ExecuteWith(conn.get(), rows, c.sql, c.values, command, cursor), SQL_SUCCESS)
          << ErrorText(command.get());
      ASSERT_TRUE(cursor);
      Reading r = Read(cursor.get());
      EXPECT_EQ(r.end, DBXERR_EOF) << r.error;
      // For the third statement the outcome reads "2 rows: [10] [12]; table 1,5,6", for the fourth
      // "1 rows: [101]; table 101". The brackets keep neighbouring values apart.
      std::string outcome = std::to_string(r.rows.size()) + " rows:";
      for (const auto& row : r.rows) {
        for (const auto& value : row) outcome += " [" + value + "]";
      }
      cursor.reset();
      outcome += "; table " + Scalar(conn.get(),
                                     "select string_agg(a::text, ',' order by a) "
                                     "from stream_param");
      outcomes.push_back(outcome);
    }
    EXPECT_EQ(outcomes[0], outcomes[1]);
    EXPECT_EQ(outcomes[0], outcomes[2]);
  }
}

TEST(RowStream, ParametersStreamRowsBeforeAFailure) {
  // Read whole, the statement fails at execute; streamed, the rows before
  // the failing one arrive first, then the failure.
  auto conn = ConnectSuper();
  const std::string sql = "select 1 / (g - ?) from generate_series(1, ?) g";
  const std::vector<HostParameter> values = {HostParameter::Int32(3001),
                                             HostParameter::Int32(5000)};
  Held<ISQLCommand> command;
  Held<ISQLCursor> cursor;
  EXPECT_EQ(ExecuteWith(conn.get(), 0, sql, values, command, cursor), SQL_ERROR);
  for (std::int32_t chunk : {1, 100}) {
    SCOPED_TRACE("chunk " + std::to_string(chunk));
    ASSERT_EQ(ExecuteWith(conn.get(), chunk, sql, values, command, cursor), SQL_SUCCESS)
        << ErrorText(command.get());
    Reading r = Read(cursor.get());
    EXPECT_EQ(r.end, SQL_ERROR);
    // At least one row must arrive, which is what sets streaming apart from the whole read above,
    // where execute itself fails and gives no rows.
    EXPECT_GT(r.rows.size(), 0u);
    EXPECT_LE(r.rows.size(), 3000u);
    EXPECT_NE(r.error.find("division by zero"), std::string::npos) << r.error;
    EXPECT_EQ(Scalar(conn.get(), "select 1"), "1");
  }
}

TEST(RowStream, RefusedParameterCountSendsNothing) {
  using P = HostParameter;
  auto conn = ConnectSuper();
  Execute(conn.get(), "drop sequence if exists stream_param_seq; create sequence stream_param_seq");
  // Each row returned draws one number from the sequence, which leaves a trace of any execution.
  // Until the first nextval, is_called of a new sequence is false.
  const std::string sql =
      "select nextval('stream_param_seq') from generate_series(1, ?) g "
      "where g <> ?";
  struct Case {
    std::vector<P> values;
    const char* text;
  } const cases[] = {
      {{P::Int32(3)},
       "The statement has 2 parameter markers but 1 parameter is set; nothing was sent."},
      {{P::Int32(3), P::Int32(2), P::Int32(1)},
       "The statement has 2 parameter markers but 3 parameters are set; nothing was sent."},
  };
  for (const auto& c : cases) {
    Held<ISQLCommand> command;
    Held<ISQLCursor> cursor;
    EXPECT_EQ(ExecuteWith(conn.get(), 2, sql, c.values, command, cursor), SQL_ERROR);
    EXPECT_EQ(ErrorText(command.get()), c.text);
    EXPECT_FALSE(cursor);
    // Nothing ran, and nothing holds the connection.
    EXPECT_EQ(Scalar(conn.get(), "select is_called from stream_param_seq"), "false");
  }
  Held<ISQLCommand> command;
  Held<ISQLCursor> cursor;
  ASSERT_EQ(ExecuteWith(conn.get(), 2, sql, {P::Int32(3), P::Int32(2)}, command, cursor),
            SQL_SUCCESS)
      << ErrorText(command.get());
  EXPECT_EQ(Read(cursor.get()).rows.size(), 2u);
  // The series 1 to 3 without 2 has two rows, so the sequence stands at 2. A higher number would
  // mean that one of the refused calls had run after all.
  EXPECT_EQ(Scalar(conn.get(), "select last_value from stream_param_seq"), "2");
}

TEST(RowStream, MemoryHoldsOneChunk) {
  if (!kResidentSizeMeaningful) {
    GTEST_SKIP() << "resident memory is not meaningful under AddressSanitizer";
  }
  // BWK_STREAM_MEMORY_ROWS reads more, e.g. ten million for the README.
  const char* wanted = std::getenv("BWK_STREAM_MEMORY_ROWS");
  // One million rows unless the variable is set and not empty. At 100 characters and a number
  // each, they come to over 100 MB of text, against about 1 MB for a chunk of 10000.
  const long total = wanted && *wanted ? std::stol(wanted) : 1000000;
  auto conn = ConnectSuper();
  for (std::int32_t chunk : {1, 10000}) {
    SCOPED_TRACE("chunk " + std::to_string(chunk));
    // The baseline is taken with the connection already open, so the difference measures the
    // stream and not the cost of connecting.
    long before = ResidentKilobytes();
    long peak = before;
    auto cursor = Stream(
        conn.get(),
        "select g, repeat('x', 100) from generate_series(1, " + std::to_string(total) + ") g",
        chunk);
    long rows = 0;
    while (cursor->next() == SQL_SUCCESS) {
      // Memory is sampled every 65536 rows, 15 times in a million. With fewer rows than that no
      // sample is taken and the peak stays at the baseline.
      if (++rows % 65536 == 0) peak = std::max(peak, ResidentKilobytes());
    }
    EXPECT_EQ(rows, total);
    std::printf("streamed %ld rows, chunk %d: at most %ld kB above the connection's %ld kB\n", rows,
                chunk, peak - before, before);
    // The whole result would take well over 100 MB.
    EXPECT_LT(peak - before, 16 * 1024);
  }
}

}  // namespace
}  // namespace bwk::test
