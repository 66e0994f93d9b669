// Transactions as the server keeps them: a commit the server turned into a
// rollback is reported as failed, whatever ended the transaction's work; the
// driver's own transactions follow the server's state, not a flag that
// outlives it; the server's warnings for transaction calls stay readable.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/cursor_reader.h"
#include "tests/support/host.h"
#include "tests/support/test_env.h"

namespace bwk::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

const char kRolledBack[] = "The transaction was rolled back because an earlier statement failed.";

// Runs a statement through a fresh command: its result code and error text.
std::pair<SQLResult, std::string> TryExecute(ISQLConnection* conn, const std::string& sql) {
  Held<ISQLCommand> command;
  if (conn->getSQLCommand(command.Out()) != SQL_SUCCESS) return {SQL_ERROR, ErrorText(conn)};
  Held<ISQLCursor> cursor;
  const SQLResult rc = command->executeImmediate(sql.c_str(), cursor.Out());
  return {rc, ErrorText(command.get())};
}

// The state pg_stat_activity shows for the connection's backend.
std::string BackendState(PgSide& side, const std::string& pid) {
  return side.Value("select state from pg_stat_activity where pid = " + pid);
}

class TransactionTest : public ::testing::Test {
 public:
  void SetUp() override {
    side_.Exec("set client_min_messages = warning; create extension if not exists lo");
    side_.Exec("drop table if exists tx_work; create table tx_work (n int)");
    oid_ = side_.Value("select lo_from_bytea(0, 'twelve bytes')");
  }
  void TearDown() override {
    side_.Exec("drop table if exists tx_work");
    side_.Exec("select lo_unlink(" + oid_ + ")");
  }

  std::string Rows() { return side_.Value("select count(*) from tx_work"); }

  // A cursor on the test's large object, stepped to its row.
  Held<ISQLCursor> LargeObjectRow(ISQLConnection* conn) {
    auto cursor = Query(conn, "select " + oid_ + "::lo");
    if (cursor->next() != SQL_SUCCESS) throw std::runtime_error("no row");
    return cursor;
  }

  PgSide side_;
  std::string oid_;
};

struct AbortCase {
  const char* what;
  // Spoils the open transaction of `conn` after its first insert.
  std::function<void(TransactionTest&, ISQLConnection*)> spoil;
};

TEST_F(TransactionTest, CommitOfATransactionTheServerAbortedFails) {
  const AbortCase cases[] = {
      {"a failed statement",
       [](TransactionTest&, ISQLConnection* conn) {
         EXPECT_EQ(TryExecute(conn, "select 1/0").first, SQL_ERROR);
       }},
      {"a refused second beginTransaction",
       [](TransactionTest&, ISQLConnection* conn) {
         ASSERT_EQ(conn->SetOption(connIsolationLevel, isoRepeatableRead), SQL_SUCCESS);
         EXPECT_EQ(conn->beginTransaction(0), SQL_ERROR);
         EXPECT_THAT(ErrorText(conn), HasSubstr("SET TRANSACTION ISOLATION LEVEL"));
         ASSERT_EQ(conn->SetOption(connIsolationLevel, isoReadCommitted), SQL_SUCCESS);
       }},
      {"a failed getBlobSize",
       [](TransactionTest& test, ISQLConnection* conn) {
         test.side_.Exec("select lo_unlink(" + test.oid_ + ")");
         auto cursor = test.LargeObjectRow(conn);
         std::uint32_t size = 0;
         std::int32_t blank = 0;
         EXPECT_EQ(cursor->getBlobSize(1, &size, &blank), SQL_ERROR);
         test.oid_ = test.side_.Value("select lo_from_bytea(0, 'twelve bytes')");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto conn = ConnectSuper();
    const std::string pid = Scalar(conn.get(), "select pg_backend_pid()");
    ASSERT_EQ(conn->beginTransaction(0), SQL_SUCCESS) << ErrorText(conn.get());
    Execute(conn.get(), "insert into tx_work values (1)");
    c.spoil(*this, conn.get());

    EXPECT_EQ(conn->commit(0), SQL_ERROR);
    EXPECT_EQ(ErrorText(conn.get()), kRolledBack);
    EXPECT_EQ(Rows(), "0");
    // Out of the transaction and usable: the next transaction commits.
    EXPECT_EQ(BackendState(side_, pid), "idle");
    ASSERT_EQ(conn->beginTransaction(0), SQL_SUCCESS) << ErrorText(conn.get());
    Execute(conn.get(), "insert into tx_work values (2)");
    EXPECT_EQ(conn->commit(0), SQL_SUCCESS) << ErrorText(conn.get());
    EXPECT_EQ(ErrorText(conn.get()), "");
    EXPECT_EQ(Rows(), "1");
    side_.Exec("truncate tx_work");
  }
}

TEST_F(TransactionTest, AnSqlCommitOfAnAbortedTransactionFailsToo) {
  for (const char* commit : {"commit", "END", "/* done */ commit;"}) {
    SCOPED_TRACE(commit);
    auto conn = ConnectSuper();
    Execute(conn.get(), "begin");
    Execute(conn.get(), "insert into tx_work values (1)");
    EXPECT_EQ(TryExecute(conn.get(), "select 1/0").first, SQL_ERROR);
    EXPECT_EQ(TryExecute(conn.get(), commit), std::make_pair(SQL_ERROR, std::string(kRolledBack)));
    EXPECT_EQ(Rows(), "0");
    EXPECT_EQ(Scalar(conn.get(), "select 41 + 1"), "42");
  }
  // A rollback the host asked for is what it asked for.
  auto conn = ConnectSuper();
  Execute(conn.get(), "begin");
  EXPECT_EQ(TryExecute(conn.get(), "select 1/0").first, SQL_ERROR);
  EXPECT_EQ(TryExecute(conn.get(), "rollback").first, SQL_SUCCESS);
}

// In a text of several statements the server answers with the last one's tag:
// a rollback the script itself asks for at its end is a success, and only a
// commit there that the server turned into a rollback fails.
TEST_F(TransactionTest, AScriptIsJudgedByItsLastStatement) {
  const struct {
    const char* script;
    const char* rows;
  } cases[] = {
      {"begin; insert into tx_work values (1); rollback", "0"},
      {"begin; insert into tx_work values (1); savepoint s; insert into tx_work values (2);"
       " rollback to savepoint s; commit",
       "1"},
      {"begin; insert into tx_work values (1); abort;", "0"},
      {"insert into tx_work values (1); select ';'; /* ; */ rollback", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    auto conn = ConnectSuper();
    const auto [rc, text] = TryExecute(conn.get(), c.script);
    EXPECT_EQ(rc, SQL_SUCCESS) << text;
    EXPECT_EQ(Rows(), c.rows);
    EXPECT_EQ(Scalar(conn.get(), "select 41 + 1"), "42");
    side_.Exec("truncate tx_work");
  }
  // The same savepoint work inside a transaction the host began.
  auto conn = ConnectSuper();
  ASSERT_EQ(conn->beginTransaction(0), SQL_SUCCESS);
  Execute(conn.get(), "insert into tx_work values (4)");
  EXPECT_EQ(TryExecute(conn.get(), "savepoint s; insert into tx_work values (5); rollback to s"),
            std::make_pair(SQL_SUCCESS, std::string()));
  EXPECT_EQ(conn->commit(0), SQL_SUCCESS) << ErrorText(conn.get());
  EXPECT_EQ(Rows(), "1");
}

// What once survived the end of the server's transaction: after each, the
// driver must again wrap large-object reads and chunked queries in
// transactions of its own, and end them.
struct EndedCase {
  const char* what;
  std::function<void(ISQLConnection*, PgSide&)> end;
};

TEST_F(TransactionTest, TheDriverFollowsTheServersTransactionState) {
  const EndedCase cases[] = {
      {"disconnect and connect",
       [](ISQLConnection* conn, PgSide&) {
         ASSERT_EQ(conn->disconnect(), SQL_SUCCESS);
         ASSERT_EQ(conn->connect(Env().ServerName().c_str(), Env().superuser.c_str(), ""),
                   SQL_SUCCESS);
       }},
      {"a second connect",
       [](ISQLConnection* conn, PgSide&) {
         ASSERT_EQ(conn->connect(Env().ServerName().c_str(), Env().superuser.c_str(), ""),
                   SQL_SUCCESS);
       }},
      {"the backend terminated, then a new connect",
       [](ISQLConnection* conn, PgSide& side) {
         const std::string pid = Scalar(conn, "select pg_backend_pid()");
         side.Exec("select pg_terminate_backend(" + pid + ")");
         EXPECT_EQ(TryExecute(conn, "select 1").first, SQL_ERROR);
         ASSERT_EQ(conn->connect(Env().ServerName().c_str(), Env().superuser.c_str(), ""),
                   SQL_SUCCESS);
       }},
      {"an SQL COMMIT", [](ISQLConnection* conn, PgSide&) { Execute(conn, "COMMIT"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto conn = ConnectSuper();
    ASSERT_EQ(conn->beginTransaction(0), SQL_SUCCESS) << ErrorText(conn.get());
    c.end(conn.get(), side_);
    const std::string pid = Scalar(conn.get(), "select pg_backend_pid()");

    auto cursor = LargeObjectRow(conn.get());
    std::uint32_t size = 0;
    std::int32_t blank = 0;
    EXPECT_EQ(cursor->getBlobSize(1, &size, &blank), SQL_SUCCESS) << ErrorText(cursor.get());
    EXPECT_EQ(size, 12u);
    EXPECT_EQ(BackendState(side_, pid), "idle");

    Held<ISQLCommand> command;
    ASSERT_EQ(conn->getSQLCommand(command.Out()), SQL_SUCCESS);
    ASSERT_EQ(command->SetOption(commFetchChunkRows, 2), SQL_SUCCESS);
    Held<ISQLCursor> rows;
    ASSERT_EQ(command->executeImmediate("select g from generate_series(1, 5) g", rows.Out()),
              SQL_SUCCESS)
        << ErrorText(command.get());
    int count = 0;
    while (rows->next() == SQL_SUCCESS) ++count;
    EXPECT_EQ(count, 5);
    EXPECT_EQ(BackendState(side_, pid), "idle");
  }
}

TEST_F(TransactionTest, TheServersWarningsForTransactionCallsStayReadable) {
  auto conn = ConnectSuper();
  const std::string none = "WARNING:  there is no transaction in progress";
  const std::string already = "WARNING:  there is already a transaction in progress";
  EXPECT_EQ(conn->rollback(0), SQL_SUCCESS);
  EXPECT_EQ(ErrorText(conn.get()), none);
  EXPECT_EQ(conn->commit(0), SQL_SUCCESS);
  EXPECT_EQ(ErrorText(conn.get()), none);

  ASSERT_EQ(conn->beginTransaction(0), SQL_SUCCESS);
  EXPECT_EQ(ErrorText(conn.get()), "");
  Execute(conn.get(), "insert into tx_work values (1)");
  // A "nested" transaction is the same one: its rollback undoes the outer
  // work too, and the server says so with its warnings.
  EXPECT_EQ(conn->beginTransaction(0), SQL_SUCCESS) << ErrorText(conn.get());
  EXPECT_EQ(ErrorText(conn.get()), already);
  Execute(conn.get(), "insert into tx_work values (2)");
  EXPECT_EQ(conn->rollback(0), SQL_SUCCESS);
  EXPECT_EQ(ErrorText(conn.get()), "");
  EXPECT_EQ(Rows(), "0");
  EXPECT_EQ(conn->rollback(0), SQL_SUCCESS);
  EXPECT_EQ(ErrorText(conn.get()), none);

  // Notices of other statements are not kept anywhere.
  Execute(conn.get(), "do $$ begin raise warning 'not for the connection'; end $$");
  EXPECT_EQ(ErrorText(conn.get()), none);
}

}  // namespace
}  // namespace bwk::test
