// The server going away under a connected host: the backend terminated,
// idle or in the middle of a query, a large object or a transaction; the
// statement timeout hit; the whole server stopped with a fast and with an
// immediate shutdown. Each test runs against a throwaway cluster of its own,
// which it may stop and start again without disturbing the other tests. The
// driver must return an error carrying the client library's reason, report
// nothing as done that was not, and work again after disconnect and connect.
// The clusters are Linux ones on the machine's shell (tests/support/
// linux_shell.h), which the Windows build reaches under Wine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "tests/support/cursor_reader.h"
#include "tests/support/host.h"
#include "tests/support/linux_shell.h"
#include "tests/support/own_cluster.h"

namespace bwk::test {
namespace {

using ::testing::AnyOf;
using ::testing::HasSubstr;

// Each case makes a cluster of its own; a Windows without Wine has no Linux
// side to make one on.
class LostServer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!LinuxShellAvailable()) GTEST_SKIP() << "no Linux shell here to run a cluster on";
  }
};

// Runs a statement through a fresh command: the code and the error text.
std::pair<SQLResult, std::string> TryExecute(ISQLConnection* conn, const std::string& sql) {
  Held<ISQLCommand> command;
  if (conn->getSQLCommand(command.Out()) != SQL_SUCCESS) return {SQL_ERROR, ErrorText(conn)};
  Held<ISQLCursor> cursor;
  SQLResult rc = command->executeImmediate(sql.c_str(), cursor.Out());
  return {rc, rc == SQL_SUCCESS ? "" : ErrorText(command.get())};
}

void ExpectReconnects(const OwnCluster& cluster, ISQLConnection* conn) {
  EXPECT_EQ(conn->disconnect(), SQL_SUCCESS);
  ASSERT_NO_THROW(cluster.Connect(conn));
  EXPECT_EQ(Scalar(conn, "select 'back'"), "back");
}

TEST_F(LostServer, TerminatedBackendFailsWithTheReasonAndReconnects) {
  OwnCluster cluster;
  auto conn = cluster.Connect();
  cluster.Terminate(Scalar(conn.get(), "select pg_backend_pid()"));
  auto [rc, text] = TryExecute(conn.get(), "select 1");
  EXPECT_EQ(rc, SQL_ERROR);
  EXPECT_THAT(text, kLostReason);
  ExpectReconnects(cluster, conn.get());
}

TEST_F(LostServer, BackendTerminatedMidQueryEndsTheQueryWithAnError) {
  OwnCluster cluster;
  auto conn = cluster.Connect();
  const std::string pid = Scalar(conn.get(), "select pg_backend_pid()");
  std::thread killer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    cluster.Terminate(pid);
  });
  const auto start = std::chrono::steady_clock::now();
  auto [rc, text] = TryExecute(conn.get(), "select pg_sleep(30)");
  const auto waited = std::chrono::steady_clock::now() - start;
  killer.join();
  EXPECT_EQ(rc, SQL_ERROR);
  EXPECT_THAT(text, kLostReason);
  EXPECT_LT(waited, std::chrono::seconds(20));
  ExpectReconnects(cluster, conn.get());
}

// A commit whose backend is gone is not reported as done, and the row it
// would have kept is not there.
TEST_F(LostServer, CommitAfterTheBackendDiedIsNotReportedAsDone) {
  OwnCluster cluster;
  auto conn = cluster.Connect();
  Execute(conn.get(), "create table kept (a int)");
  ASSERT_EQ(conn->beginTransaction(1), SQL_SUCCESS) << ErrorText(conn.get());
  Execute(conn.get(), "insert into kept values (1)");
  cluster.Terminate(Scalar(conn.get(), "select pg_backend_pid()"));
  EXPECT_NE(conn->commit(1), SQL_SUCCESS);
  EXPECT_THAT(ErrorText(conn.get()), kLostReason);
  EXPECT_EQ(cluster.SideValue("select count(*) from kept"), "0");
  ExpectReconnects(cluster, conn.get());
  EXPECT_EQ(Scalar(conn.get(), "select count(*) from kept"), "0");
}

TEST_F(LostServer, StatementTimeoutFailsTheStatementAndKeepsTheConnection) {
  OwnCluster cluster;
  auto conn = cluster.Connect();
  Execute(conn.get(), "set statement_timeout = 200");
  auto [rc, text] = TryExecute(conn.get(), "select pg_sleep(10)");
  EXPECT_EQ(rc, SQL_ERROR);
  EXPECT_THAT(text, HasSubstr("canceling statement due to statement timeout"));
  EXPECT_EQ(Scalar(conn.get(), "select 'same session'"), "same session");
}

// A large object whose backend is terminated between the size and the
// read, and one terminated while the read is under way: either the read
// fails with the reason, or every byte arrived.
TEST_F(LostServer, LargeObjectReadFailsOrDeliversEveryByte) {
  OwnCluster cluster;
  constexpr std::uint32_t kSize = 32u << 20;
  auto conn = cluster.Connect();
  Execute(conn.get(), "create table blobs (b oid)");
  Execute(conn.get(), "insert into blobs select lo_from_bytea(0, decode(repeat('ab', " +
                          std::to_string(kSize / 2) + "), 'escape'))");
  for (bool during : {false, true}) {
    auto cursor = Query(conn.get(), "select b from blobs");
    ASSERT_EQ(cursor->next(), SQL_SUCCESS);
    std::uint32_t size = 0;
    std::int32_t blank = 1;
    ASSERT_EQ(cursor->getBlobSize(1, &size, &blank), SQL_SUCCESS) << ErrorText(cursor.get());
    ASSERT_EQ(size, kSize);
    const std::string pid = Scalar(conn.get(), "select pg_backend_pid()");
    std::thread killer;
    if (during) {
      killer = std::thread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        cluster.Terminate(pid);
      });
    } else {
      cluster.Terminate(pid);
    }
    std::string data(size, '\0');
    SQLResult rc = cursor->getBlob(1, data.data(), &blank, size);
    if (killer.joinable()) killer.join();
    if (rc == SQL_SUCCESS) {
      EXPECT_TRUE(during) << "a read on a terminated backend reported success";
      EXPECT_EQ(data.find_first_not_of("ab"), std::string::npos) << "success with missing bytes";
    } else if (during) {
      // Under way, the loss may surface in any of the large-object calls;
      // the text names the step that failed.
      EXPECT_THAT(ErrorText(cursor.get()), AnyOf(HasSubstr("blob"), kLostReason));
    } else {
      EXPECT_THAT(ErrorText(cursor.get()), kLostReason);
    }
    cursor.reset();
    ExpectReconnects(cluster, conn.get());
  }
}

TEST_F(LostServer, StoppedServerFailsAndTheConnectionComesBackAfterARestart) {
  OwnCluster cluster;
  auto conn = cluster.Connect();
  for (const char* mode : {"fast", "immediate"}) {
    cluster.Ctl(std::string("-m ") + mode + " stop");
    auto [rc, text] = TryExecute(conn.get(), "select 1");
    EXPECT_EQ(rc, SQL_ERROR) << mode;
    EXPECT_THAT(text, kLostReason) << mode;
    EXPECT_NE(TryExecute(conn.get(), "select 2").first, SQL_SUCCESS) << mode;

    // While the server is down a reconnect fails with the library's reason.
    EXPECT_EQ(conn->disconnect(), SQL_SUCCESS);
    EXPECT_NE(
        conn->connect(cluster.ServerName().c_str(), cluster.Setting("BWK_PGSUPERUSER").c_str(),
                      cluster.Setting("BWK_PGSUPERPASSWORD").c_str()),
        SQL_SUCCESS);
    // libpq 14 and later say "connection to server ... failed", older ones
    // "could not connect to server".
    EXPECT_THAT(ErrorText(conn.get()),
                AnyOf(HasSubstr("connection to server"), HasSubstr("could not connect to server")))
        << mode;

    cluster.Ctl("start");
    ExpectReconnects(cluster, conn.get());
  }
}

}  // namespace
}  // namespace bwk::test
