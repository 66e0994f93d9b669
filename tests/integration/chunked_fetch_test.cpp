// Reading a query's rows in chunks through a server-side cursor (command
// option 64): every row arrives once and in order, the driver's own
// transaction ends with the rows, and memory holds one chunk.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/cursor_reader.h"
#include "tests/support/host.h"
#include "tests/support/process_stats.h"
#include "tests/support/server_log.h"

namespace bwk::test {
namespace {

// Runs queries with a chunk size set on the command and checks which statements the driver sends
// around the rows and what they leave behind. ChunkedQuery sets the option, reads it back and
// returns a cursor that outlives the command it came from. The tests that count statements note
// the backend's pid and open the ServerLog just before the query, then count by prefix with
// CountCheck. Whether a transaction is still open is asked on the same connection, by comparing
// now() with statement_timestamp().
Held<ISQLCursor> ChunkedQuery(ISQLConnection* conn, const std::string& sql, std::int32_t rows) {
  Held<ISQLCommand> command;
  EXPECT_EQ(conn->getSQLCommand(command.Out()), SQL_SUCCESS);
  EXPECT_EQ(command->SetOption(commFetchChunkRows, rows), SQL_SUCCESS);
  std::int32_t set = 0;
  EXPECT_EQ(command->GetOption(commFetchChunkRows, &set, 4, nullptr), SQL_SUCCESS);
  EXPECT_EQ(set, rows);
  Held<ISQLCursor> cursor;
  EXPECT_EQ(command->executeImmediate(sql.c_str(), cursor.Out()), SQL_SUCCESS)
      << ErrorText(command.get());
  return cursor;
}

// rfind with position 0 can match at the start of a text and nowhere else, so this is a
// case-sensitive test for a prefix. The count must be exact, and n = 0 proves that no such
// statement was sent.
bool CountCheck(const std::vector<std::string>& statements, const std::string& prefix, int n) {
  return std::count_if(statements.begin(), statements.end(),
                       [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }) == n;
}

TEST(ChunkedFetch, EveryRowOnceInOwnTransaction) {
  auto conn = ConnectSuper();
  int pid = std::stoi(Scalar(conn.get(), "select pg_backend_pid()"));
  ServerLog log;
  // The text ends in a semicolon, which must not keep it from being read through a declared
  // cursor.
  auto cursor = ChunkedQuery(conn.get(), "select g from generate_series(1, 2500) g;", 1000);
  int expected = 1;
  while (cursor->next() == SQL_SUCCESS) {
    ASSERT_EQ(ValueText(cursor.get(), 1), std::to_string(expected));
    ++expected;
  }
  EXPECT_EQ(expected, 2501);
  EXPECT_EQ(cursor->next(), DBXERR_EOF);
  auto statements = log.Statements(pid);
  EXPECT_TRUE(CountCheck(statements, "begin", 1));
  EXPECT_TRUE(CountCheck(statements, "declare ", 1));
  // 2500 rows in chunks of 1000 come as 1000, 1000 and 500. A fourth, empty fetch would fail the
  // count.
  EXPECT_TRUE(CountCheck(statements, "fetch forward 1000 ", 3));
  EXPECT_TRUE(CountCheck(statements, "commit", 1));
  // Outside a transaction block now() is the statement's own time.
  EXPECT_EQ(Scalar(conn.get(), "select now() = statement_timestamp()"), "true");
}

TEST(ChunkedFetch, InsideHostTransactionLeavesItOpen) {
  // The host's transaction, begun through the interface or by a statement.
  for (bool byStatement : {false, true}) {
    SCOPED_TRACE(byStatement ? "begun by statement" : "begun by beginTransaction");
    auto conn = ConnectSuper();
    int pid = std::stoi(Scalar(conn.get(), "select pg_backend_pid()"));
    if (byStatement) {
      Execute(conn.get(), "begin");
    } else {
      ASSERT_EQ(conn->beginTransaction(0), SQL_SUCCESS);
    }
    // Opened after the host's own begin, so that a begin found in the log is one the driver added.
    ServerLog log;
    {
      // The cursor is released before the log is read, so a close sent as late as that is still
      // counted.
      auto cursor = ChunkedQuery(conn.get(), "select g from generate_series(1, 10) g", 4);
      EXPECT_EQ(ReadAll(cursor.get()).size(), 10u);
    }
    auto statements = log.Statements(pid);
    EXPECT_TRUE(CountCheck(statements, "begin", 0));
    EXPECT_TRUE(CountCheck(statements, "commit", 0));
    EXPECT_TRUE(CountCheck(statements, "close ", 1));
    // now() stays at the start of the transaction while statement_timestamp() moves on, so they
    // differ as long as the host's transaction is open.
    EXPECT_EQ(Scalar(conn.get(), "select now() = statement_timestamp()"), "false");
    EXPECT_EQ(conn->commit(0), SQL_SUCCESS);
  }
}

TEST(ChunkedFetch, AbandonedCursorEndsItsTransaction) {
  auto conn = ConnectSuper();
  {
    // One row of 100 is read, so the release comes with most of the result still on the server.
    auto cursor = ChunkedQuery(conn.get(), "select g from generate_series(1, 100) g", 10);
    ASSERT_EQ(cursor->next(), SQL_SUCCESS);
  }
  EXPECT_EQ(Scalar(conn.get(), "select now() = statement_timestamp()"), "true");
}

TEST(ChunkedFetch, OtherStatementsRunAsBefore) {
  auto conn = ConnectSuper();
  Execute(conn.get(), "drop table if exists chunk_t; create table chunk_t(a int)");
  Held<ISQLCommand> command;
  ASSERT_EQ(conn->getSQLCommand(command.Out()), SQL_SUCCESS);
  // A chunk of two is smaller than the three rows inserted below; the affected count must still be
  // 3.
  ASSERT_EQ(command->SetOption(commFetchChunkRows, 2), SQL_SUCCESS);
  Held<ISQLCursor> cursor;
  ASSERT_EQ(command->executeImmediate("insert into chunk_t values (1), (2), (3)", cursor.Out()),
            SQL_SUCCESS);
  std::uint32_t rows = 0;
  command->getRowsAffected(&rows);
  EXPECT_EQ(rows, 3u);
  // The error must come from executeImmediate itself, not from a later next(). No aborted
  // transaction may remain, or the last query would be refused.
  EXPECT_EQ(command->executeImmediate("select * from no_such_table", cursor.Out()), SQL_ERROR);
  EXPECT_NE(ErrorText(command.get()).find("no_such_table"), std::string::npos);
  EXPECT_EQ(Scalar(conn.get(), "select now() = statement_timestamp()"), "true");
}

TEST(ChunkedFetch, MemoryHoldsOneChunk) {
  if (!kResidentSizeMeaningful) {
    GTEST_SKIP() << "resident memory is not meaningful under AddressSanitizer";
  }
  auto conn = ConnectSuper();
  // A peak never falls, so the difference is the growth while reading, even if chunks were freed
  // in between. The repeated text alone is 100 bytes times 1000000 rows, about three times the 32
  // MB allowed.
  long before = PeakResidentKilobytes();
  auto cursor = ChunkedQuery(
      conn.get(), "select g, repeat('x', 100) from generate_series(1, 1000000) g", 10000);
  int rows = 0;
  while (cursor->next() == SQL_SUCCESS) ++rows;
  EXPECT_EQ(rows, 1000000);
  // The whole result would take well over 100 MB.
  EXPECT_LT(PeakResidentKilobytes() - before, 32 * 1024);
}

}  // namespace
}  // namespace bwk::test
