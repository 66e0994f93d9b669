// Stopping a streamed read (command option 64) before its last row never
// undoes the statement: releasing the cursor, disconnecting, connecting
// again or releasing the connection lets the statement run to its end on the
// server, whatever its first word, as a function it calls may write. A host
// that wants a huge read stopped at once cancels it itself, through the
// connection's native handle, and then sees the statement fail.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "tests/support/cursor_reader.h"
#include "tests/support/host.h"
#include "tests/support/test_env.h"

namespace bwk::test {
namespace {

// How long a native-handle request and the release of a cancelled stream
// may take, on a busy machine; reading the thirty million rows of the
// stream takes far longer (about 10 seconds in a plain build on an idle
// machine, several times that on a busy one).
#if defined(__SANITIZE_ADDRESS__) || defined(_WIN32)
constexpr double kAtOnceSeconds = 20.0;
#else
constexpr double kAtOnceSeconds = 3.0;
#endif

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

Held<ISQLCursor> Stream(ISQLConnection* conn, const std::string& sql, std::int32_t rows) {
  Held<ISQLCommand> command;
  EXPECT_EQ(conn->getSQLCommand(command.Out()), SQL_SUCCESS);
  EXPECT_EQ(command->SetOption(commFetchChunkRows, rows), SQL_SUCCESS);
  Held<ISQLCursor> cursor;
  EXPECT_EQ(command->executeImmediate(sql.c_str(), cursor.Out()), SQL_SUCCESS)
      << ErrorText(command.get());
  if (!cursor) throw std::runtime_error("no cursor for " + sql);
  return cursor;
}

// Functions that write and return rows: log_and_get(k) inserts k rows,
// then returns k rows (wide ones, so that they outgrow the socket buffers
// and the server is still sending when the host stops reading); wr(g)
// inserts one row each time it is called in a select list.
void CreateWritingFunctions() {
  PgSide side;
  side.Exec(
      "drop table if exists stream_audit; create table stream_audit(k int);"
      "create or replace function log_and_get(k int) returns table(n int, pad text) "
      "language plpgsql as $$ begin "
      "insert into stream_audit select g from generate_series(1, k) g; "
      "return query select g, repeat('x', 300) from generate_series(1, k) g; end $$;"
      "create or replace function wr(g int) returns int language sql as "
      "'insert into stream_audit values (g) returning k';");
}

std::string AuditRows() {
  PgSide side;
  return side.Value("select count(*) from stream_audit");
}

TEST(StreamRelease, StoppingEarlyKeepsWhatTheStatementWrote) {
  CreateWritingFunctions();
  struct Statement {
    const char* sql;
    const char* rows;
  };
  const Statement statements[] = {
      {"select * from log_and_get(50000)", "50000"},
      {"select wr(g) from generate_series(1, 20000) g", "20000"},
  };
  enum class Stop { kRelease, kDisconnect, kConnectAgain, kReleaseConnectionFirst, kInTransaction };
  const std::pair<Stop, const char*> stops[] = {
      {Stop::kRelease, "cursor released after row 1"},
      {Stop::kDisconnect, "disconnect after row 1"},
      {Stop::kConnectAgain, "connect again after row 1"},
      {Stop::kReleaseConnectionFirst, "connection released, then the cursor"},
      {Stop::kInTransaction, "inside the host's transaction, released, then commit"},
  };
  const auto& env = Env();
  for (const Statement& statement : statements) {
    for (const auto& [stop, name] : stops) {
      SCOPED_TRACE(std::string(statement.sql) + ": " + name);
      PgSide().Exec("truncate stream_audit");
      auto conn = ConnectSuper();
      if (stop == Stop::kInTransaction) {
        ASSERT_EQ(conn->beginTransaction(0), SQL_SUCCESS);
      }
      auto cursor = Stream(conn.get(), statement.sql, 100);
      ASSERT_EQ(cursor->next(), SQL_SUCCESS) << ErrorText(cursor.get());
      switch (stop) {
        case Stop::kRelease:
          cursor.reset();
          EXPECT_EQ(Scalar(conn.get(), "select count(*) from stream_audit"), statement.rows);
          break;
        case Stop::kDisconnect:
          EXPECT_EQ(conn->disconnect(), SQL_SUCCESS);
          // The rows not received are gone, and reading says so.
          while (cursor->next() == SQL_SUCCESS) {
          }
          EXPECT_EQ(ErrorText(cursor.get()),
                    "The server connection was closed before all rows arrived.");
          break;
        case Stop::kConnectAgain:
          ASSERT_EQ(conn->connect(env.ServerName().c_str(), env.superuser.c_str(), ""),
                    SQL_SUCCESS);
          break;
        case Stop::kReleaseConnectionFirst:
          conn.reset();
          cursor.reset();
          break;
        case Stop::kInTransaction:
          cursor.reset();
          ASSERT_EQ(conn->commit(0), SQL_SUCCESS) << ErrorText(conn.get());
          break;
      }
      EXPECT_EQ(AuditRows(), statement.rows);
    }
  }
}

TEST(StreamRelease, ReleaseLeavesTheConnectionIdleAndUsable) {
  for (std::int32_t chunk : {1, 1000}) {
    SCOPED_TRACE("chunk " + std::to_string(chunk));
    auto conn = ConnectSuper();
    int pid = std::stoi(Scalar(conn.get(), "select pg_backend_pid()"));
    auto cursor = Stream(conn.get(), "select generate_series(1, 200000)", chunk);
    ASSERT_EQ(cursor->next(), SQL_SUCCESS);
    cursor.reset();
    PgSide side;
    EXPECT_EQ(side.Value("select state from pg_stat_activity where pid = " + std::to_string(pid)),
              "idle");
    EXPECT_EQ(Scalar(conn.get(), "select 42"), "42");
  }
}

TEST(StreamRelease, TheHostsOwnCancelStopsAHugeReadAtOnce) {
  // The connection's native handle is taken in the middle of the stream, as
  // a host does to send the client library's cancel request; the cancel
  // itself is sent from the server side here, as the test's client library
  // need not be the driver's.
  for (bool readOn : {true, false}) {
    SCOPED_TRACE(readOn ? "read on after the cancel" : "released after the cancel");
    auto conn = ConnectSuper();
    int pid = std::stoi(Scalar(conn.get(), "select pg_backend_pid()"));
    auto cursor = Stream(conn.get(), "select generate_series(1, 30000000)", 1000);
    ASSERT_EQ(cursor->next(), SQL_SUCCESS);
    auto started = std::chrono::steady_clock::now();
    void* handle = nullptr;
    std::int16_t length = 0;
    ASSERT_EQ(conn->GetOption(connNativeHandle, &handle, sizeof handle, &length), SQL_SUCCESS);
    EXPECT_NE(handle, nullptr);
    PgSide().Exec("select pg_cancel_backend(" + std::to_string(pid) + ")");
    if (readOn) {
      SQLResult end;
      while ((end = cursor->next()) == SQL_SUCCESS) {
      }
      EXPECT_EQ(end, SQL_ERROR);
      EXPECT_EQ(ErrorText(cursor.get()), "ERROR:  canceling statement due to user request");
    }
    cursor.reset();
    EXPECT_LT(SecondsSince(started), kAtOnceSeconds);
    EXPECT_EQ(Scalar(conn.get(), "select 42"), "42");
  }
}

TEST(StreamRelease, CostOfAnEarlyRelease) {
  // BWK_STREAM_RELEASE_ROWS reads more, e.g. ten million for the README.
  const char* wanted = std::getenv("BWK_STREAM_RELEASE_ROWS");
  const long total = wanted && *wanted ? std::stol(wanted) : 100000;
  const std::string sql = "select g from generate_series(1, " + std::to_string(total) + ") g";
  for (std::int32_t chunk : {1, 1000}) {
    SCOPED_TRACE("chunk " + std::to_string(chunk));
    auto conn = ConnectSuper();
    for (bool release : {true, false}) {
      auto cursor = Stream(conn.get(), sql, chunk);
      ASSERT_EQ(cursor->next(), SQL_SUCCESS);
      auto started = std::chrono::steady_clock::now();
      std::clock_t cpu = std::clock();
      long rows = 1;
      if (release) {
        cursor.reset();
      } else {
        std::int32_t value = 0;
        std::int32_t blank = 0;
        while (cursor->next() == SQL_SUCCESS) {
          ASSERT_EQ(cursor->getLong(1, &value, &blank), SQL_SUCCESS);
          ++rows;
        }
        EXPECT_EQ(rows, total);
        cursor.reset();
      }
      std::printf("%ld rows, chunk %d, %s: %.3f s, client CPU %.3f s\n", total, chunk,
                  release ? "released after row 1" : "read with getLong", SecondsSince(started),
                  static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC);
      EXPECT_EQ(Scalar(conn.get(), "select 42"), "42");
    }
  }
}

}  // namespace
}  // namespace bwk::test
