// Through a connection pooler (PgBouncer, started by the tests in front of
// the cluster; BWK_POOL_MODE names its pool mode): what a pooler changes for
// a host. Without a pooler these tests do not apply and are skipped.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "tests/integration/type_reading_rules.h"
#include "tests/support/cursor_reader.h"
#include "tests/support/host.h"
#include "tests/support/test_env.h"
#include "tests/support/test_platform.h"

namespace bwk::test {
namespace {

using ::testing::HasSubstr;

std::string PoolMode() {
  const char* mode = std::getenv("BWK_POOL_MODE");
  return mode ? mode : "";
}

class Pooler : public ::testing::Test {
 protected:
  void SetUp() override {
    if (PoolMode().empty()) GTEST_SKIP() << "no pooler in front of the server";
  }
};

// The driver sends no startup options, so the pooler takes its connections;
// a host's own PGOPTIONS goes to the client library, whose startup options
// PgBouncer refuses unless told to ignore them.
TEST_F(Pooler, ConnectsWithoutStartupOptionsAndRefusesTheHosts) {
  EXPECT_EQ(Scalar(ConnectSuper().get(), "select 41 + 1"), "42");
  SetEnvironment("PGOPTIONS", "-c application_name=bwk_from_env");
  auto conn = NewConnection();
  const SQLResult rc = conn->connect(Env().ServerName().c_str(), Env().superuser.c_str(), "");
  UnsetEnvironment("PGOPTIONS");
  EXPECT_EQ(rc, SQL_ERROR);
  EXPECT_THAT(ErrorText(conn.get()), HasSubstr("unsupported startup parameter: options"));
}

// What the driver reports of a transaction is its own server connection's:
// another client's commit, whichever server connection it is handed, ends
// nothing of this one's, and this one's commit makes its work visible.
TEST_F(Pooler, ATransactionIsReportedFromItsOwnServerConnection) {
  PgSide side;
  side.Exec("drop table if exists pooler_work");
  side.Exec("create table pooler_work (n int)");
  auto mine = ConnectSuper();
  auto other = ConnectSuper();
  ASSERT_EQ(mine->beginTransaction(0), SQL_SUCCESS) << ErrorText(mine.get());
  Execute(mine.get(), "insert into pooler_work values (1)");
  ASSERT_EQ(other->commit(0), SQL_SUCCESS) << ErrorText(other.get());
  EXPECT_THAT(ErrorText(other.get()), HasSubstr("there is no transaction in progress"));
  EXPECT_EQ(Scalar(other.get(), "select count(*) from pooler_work"), "0");
  ASSERT_EQ(mine->commit(0), SQL_SUCCESS) << ErrorText(mine.get());
  EXPECT_EQ(ErrorText(mine.get()), "");
  EXPECT_EQ(Scalar(other.get(), "select count(*) from pooler_work"), "1");
  side.Exec("drop table pooler_work");
}

// Under transaction pooling a session-level setting stays on the server
// connection that ran it, which the next transaction may not get: the
// README tells hosts not to rely on one. The date style is the exception
// PgBouncer keeps per client, and the driver reads every style anyway.
TEST_F(Pooler, DatesReadInTheStyleEachClientSet) {
  auto dayFirst = ConnectSuper();
  auto monthFirst = ConnectSuper();
  Execute(dayFirst.get(), "set datestyle = 'SQL, DMY'");
  Execute(monthFirst.get(), "set datestyle = 'SQL, MDY'");
  auto stamp = [](ISQLConnection* conn) {
    auto cursor = Query(conn,
                        "select timestamp '2003-05-07 12:30:45', "
                        "timestamp '2003-05-07 12:30:45'::text");
    EXPECT_EQ(cursor->next(), SQL_SUCCESS);
    CellReading read = ReadCell(cursor.get(), 1, fldDATETIME, Describe(cursor.get(), 1).length, 0);
    EXPECT_EQ(read.rc, SQL_SUCCESS) << read.error;
    return read.canonical + " from " + ReadCell(cursor.get(), 2, fldZSTRING, 100, 0).canonical;
  };
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(stamp(dayFirst.get()), "2003-05-07 12:30:45.000 from 07/05/2003 12:30:45");
    EXPECT_EQ(stamp(monthFirst.get()), "2003-05-07 12:30:45.000 from 05/07/2003 12:30:45");
  }
}

// A streamed read learns its columns by preparing and describing the
// unnamed statement. Under transaction pooling each request that ends in a
// sync may go to another server connection, where the unnamed statement is
// whatever another client prepared last: the two go as one request, so the
// description is always the read's own, while another client keeps
// preparing statements of other columns on the same pool.
TEST_F(Pooler, AStreamedReadDescribesItsOwnStatement) {
  std::atomic<bool> done{false};
  std::thread intruder([&done] {
    PgSide other;
    while (!done) {
      PGresult* r = PQprepare(other.conn(), "", "select 'x' as intruder, 1 as n", 0, nullptr);
      PQclear(r);
    }
  });
  auto conn = ConnectSuper();
  Held<ISQLCommand> command;
  ASSERT_EQ(conn->getSQLCommand(command.Out()), SQL_SUCCESS);
  ASSERT_EQ(command->SetOption(commFetchChunkRows, 10), SQL_SUCCESS);
  int wrong = 0;
  std::string first;
  for (int i = 0; i < 300; ++i) {
    Held<ISQLCursor> cursor;
    std::string seen;
    if (command->executeImmediate("select 2 as mine", cursor.Out()) != SQL_SUCCESS) {
      seen = ErrorText(command.get());
    } else {
      seen = Describe(cursor.get(), 1).name;
      if (seen == "mine" && (cursor->next() != SQL_SUCCESS || ValueText(cursor.get(), 1) != "2")) {
        seen = "mine without its row";
      }
    }
    if (seen != "mine" && wrong++ == 0) first = seen;
  }
  done = true;
  intruder.join();
  EXPECT_EQ(wrong, 0) << "first wrong description: " << first;
}

// A statement text run again is kept prepared on the server connection that
// prepared it. Another client that then holds that server connection in a
// transaction (PgBouncer hands out the most recently released one first)
// sees it there under transaction pooling, and the next run of ours goes
// to another server connection, which does not have it: the driver runs
// it anyway, and inside a transaction block never tries it. Under session
// pooling the other client has a server connection of its own, and ours
// keeps its statement.
TEST_F(Pooler, ARepeatedStatementAnswersWhicheverServerConnectionRunsIt) {
  auto conn = ConnectSuper();
  Held<ISQLCommand> command;
  ASSERT_EQ(conn->getSQLCommand(command.Out()), SQL_SUCCESS);
  const char* sql = "select ? + 1 as next";
  auto run = [&](int value) -> std::string {
    if (command->prepare(sql, 1) != SQL_SUCCESS) return ErrorText(command.get());
    std::int32_t v = value;
    command->setParameter(1, 0, paramIN, fldINT32, 0, 0, 0, sizeof v, &v, 0);
    Held<ISQLCursor> cursor;
    if (command->execute(cursor.Out()) != SQL_SUCCESS) return ErrorText(command.get());
    if (cursor->next() != SQL_SUCCESS) return "no row";
    return ValueText(cursor.get(), 1);
  };
  EXPECT_EQ(run(1), "2");
  EXPECT_EQ(run(2), "3");
  PgSide holder;
  holder.Exec("begin");
  const std::string seen = holder.Value(
      "select count(*) from pg_prepared_statements where statement = 'select $1 + 1 as next'");
  EXPECT_EQ(seen, PoolMode() == "transaction" ? "1" : "0");
  for (int round = 0; round < 3; ++round) EXPECT_EQ(run(10 + round), std::to_string(11 + round));
  ASSERT_EQ(conn->beginTransaction(0), SQL_SUCCESS) << ErrorText(conn.get());
  for (int round = 0; round < 3; ++round) EXPECT_EQ(run(20 + round), std::to_string(21 + round));
  ASSERT_EQ(conn->commit(0), SQL_SUCCESS) << ErrorText(conn.get());
  holder.Exec("rollback");
  if (PoolMode() == "session") {
    EXPECT_EQ(Scalar(conn.get(),
                     "select count(*) from pg_prepared_statements where statement = "
                     "'select $1 + 1 as next'"),
              "1");
  }
}

// Several clients run the same texts at once through the pool, each with
// its own values, inside and outside transactions: every answer is the
// client's own.
TEST_F(Pooler, ClientsReusingTheSameTextsGetTheirOwnAnswers) {
  std::atomic<int> wrong{0};
  std::string firstWrong;
  std::mutex guard;
  auto client = [&](int id) {
    auto conn = ConnectSuper();
    Held<ISQLCommand> command;
    conn->getSQLCommand(command.Out());
    for (int round = 0; round < 40; ++round) {
      const bool inTransaction = round % 4 == 3;
      if (inTransaction) conn->beginTransaction(0);
      std::int32_t v = id * 1000 + round;
      std::string got;
      Held<ISQLCursor> cursor;
      if (command->prepare("select ?::int * 2 as twice", 1) == SQL_SUCCESS &&
          command->setParameter(1, 0, paramIN, fldINT32, 0, 0, 0, sizeof v, &v, 0) == SQL_SUCCESS &&
          command->execute(cursor.Out()) == SQL_SUCCESS && cursor->next() == SQL_SUCCESS) {
        got = ValueText(cursor.get(), 1);
      } else {
        got = ErrorText(command.get());
      }
      cursor = {};
      if (inTransaction && conn->commit(0) != SQL_SUCCESS) got += " / " + ErrorText(conn.get());
      if (got != std::to_string(v * 2)) {
        std::lock_guard<std::mutex> lock(guard);
        if (wrong++ == 0) firstWrong = got;
      }
    }
  };
  std::thread a(client, 1), b(client, 2), c(client, 3);
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(wrong, 0) << "first wrong answer: " << firstWrong;
}

}  // namespace
}  // namespace bwk::test
