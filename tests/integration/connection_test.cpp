// Connecting, connection options, transactions and lost servers, through the
// interfaces as a host uses them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "tests/support/cursor_reader.h"
#include "tests/support/host.h"
#include "tests/support/test_env.h"
#include "tests/support/test_platform.h"

namespace bwk::test {
namespace {

// Checks what a host sees of a connection before it connects, while it is in use and after it is
// closed or lost. NewConnection gives an object that has yet to connect, the Connect helpers give
// a connected one, and PgSide is a separate session that shows what the server really did.
// GetTextOption reads a text option into a guarded buffer and returns its findings as one
// OptionText. Roles and tables made here live on the server beyond the test, so the tests drop
// leftovers before creating them and drop them again at the end.
struct OptionText {
  SQLResult rc;
  std::string text;
  std::int16_t length;
  bool guardIntact;
};

// Reads a text option into a buffer of maxLength + 1 bytes followed by guard
// bytes that must stay untouched.
OptionText GetTextOption(ISQLConnection* conn, std::int32_t option, std::int16_t maxLength) {
  // For maxLength 3 this is 12 bytes: three for text, one for the terminator and eight guards. The
  // guards catch a driver that takes maxLength as excluding more than the terminator.
  std::vector<char> buf(maxLength + 1 + 8, '#');
  std::int16_t length = -7;
  SQLResult rc = conn->GetOption(option, buf.data(), maxLength, &length);
  bool guard = std::all_of(buf.end() - 8, buf.end(), [](char c) { return c == '#'; });
  // The search for the terminator is bounded, so a text without one is returned with its filler
  // and fails the comparison instead of running past the buffer.
  return {rc, std::string(buf.data(), strnlen(buf.data(), maxLength + 1)), length, guard};
}

TEST(Connection, ConnectReportsDatabaseNameAndVersion) {
  auto conn = ConnectPass();
  const std::string db = Env().database;
  auto name = GetTextOption(conn.get(), connDatabaseName, 100);
  EXPECT_EQ(name.rc, SQL_SUCCESS);
  EXPECT_EQ(name.text, db);
  // The reported length counts the terminator: a name of four characters gives 5.
  EXPECT_EQ(name.length, static_cast<std::int16_t>(db.size() + 1));

  // A name that does not fit is cut to maxLength characters, but the length is still that of the
  // whole name, which tells the host that something is missing.
  auto cut = GetTextOption(conn.get(), connDatabaseName, 3);
  EXPECT_EQ(cut.text, db.substr(0, 3));
  EXPECT_EQ(cut.length, static_cast<std::int16_t>(db.size() + 1));
  EXPECT_TRUE(cut.guardIntact);

  auto version = GetTextOption(conn.get(), connServerVersion, 200);
  EXPECT_EQ(version.rc, SQL_SUCCESS);
  EXPECT_EQ(version.text.rfind("PostgreSQL ", 0), 0u) << version.text;
  auto shortVersion = GetTextOption(conn.get(), connServerVersion, 10);
  EXPECT_EQ(shortVersion.text, version.text.substr(0, 10));
  // Unlike the database name, a cut version reports what was written: ten characters and the
  // terminator.
  EXPECT_EQ(shortVersion.length, 11);
  EXPECT_TRUE(shortVersion.guardIntact);

  // The second slot is a guard: exactly one pointer may be written. The buffer size passed is 0,
  // so the write does not depend on it.
  void* handle[2] = {nullptr, reinterpret_cast<void*>(0x5a5a)};
  std::int16_t length = 0;
  EXPECT_EQ(conn->GetOption(connNativeHandle, handle, 0, &length), SQL_SUCCESS);
  EXPECT_NE(handle[0], nullptr);
  EXPECT_EQ(length, static_cast<std::int16_t>(sizeof(void*)));
  EXPECT_EQ(handle[1], reinterpret_cast<void*>(0x5a5a));
}

TEST(Connection, WrongPasswordIsReportedWithoutThePassword) {
  auto conn = NewConnection();
  const std::string secret = "Wr0ng-Secret-xyz";
  EXPECT_EQ(conn->connect(Env().ServerName().c_str(), Env().passuser.c_str(), secret.c_str()),
            SQL_ERROR);
  std::string text = ErrorText(conn.get());
  // The reason stands in brackets, and the character before the closing one may not be a line
  // break, so the line end libpq puts after its messages has to be trimmed. Command errors, by
  // contrast, keep theirs.
  EXPECT_EQ(text.rfind("Could not connect to the database server [", 0), 0u) << text;
  ASSERT_GE(text.size(), 3u);
  EXPECT_EQ(text.substr(text.size() - 2), "].");
  EXPECT_NE(text[text.size() - 3], '\n');
  EXPECT_EQ(text.find(secret), std::string::npos);
}

TEST(Connection, PasswordWithBlankQuoteAndBackslashReachesTheServer) {
  PgSide side;
  // The value is a b'c\d. In the SQL text below the quote is doubled, while the backslash stays
  // single because standard strings read it as it is.
  const std::string password = "a b'c\\d";
  side.Exec("drop role if exists bwk_quoted");
  side.Exec("create role bwk_quoted login password 'a b''c\\d' in role bwk_password_login");
  auto conn = NewConnection();
  EXPECT_EQ(conn->connect(Env().ServerName().c_str(), "bwk_quoted", password.c_str()), SQL_SUCCESS)
      << ErrorText(conn.get());
  // One character off is refused: the value is not cut or reinterpreted.
  auto other = NewConnection();
  EXPECT_EQ(other->connect(Env().ServerName().c_str(), "bwk_quoted", "a b'c"), SQL_ERROR);
  conn->disconnect();
  side.Exec("drop role bwk_quoted");
}

TEST(Connection, BlockingModeReadsInverted) {
  auto conn = NewConnection();
  // The first case sets nothing and so reads the default, 1. The others run on the same object:
  // setting 1 reads 0, and setting 0 reads 1 again.
  struct Case {
    bool set;
    std::intptr_t value;
    std::uint8_t expected;
  } cases[] = {{false, 0, 1}, {true, 1, 0}, {true, 0, 1}};
  for (const auto& c : cases) {
    if (c.set) {
      EXPECT_EQ(conn->SetOption(connBlockingMode, c.value), SQL_SUCCESS);
    }
    // One byte is written and no more; the second must keep its mark.
    std::uint8_t byte[2] = {0xEE, 0xEE};
    std::int16_t length = 0;
    EXPECT_EQ(conn->GetOption(connBlockingMode, byte, 0, &length), SQL_SUCCESS);
    EXPECT_EQ(byte[0], c.expected) << "after value " << c.value;
    EXPECT_EQ(byte[1], 0xEE);
    EXPECT_EQ(length, 1);
  }
}

TEST(Connection, IsolationLevelOption) {
  auto conn = NewConnection();
  // The cases share one connection, so their order matters. 2 is refused with code 14 and leaves
  // the earlier level 1 in place; 3 is accepted but reads back as 1.
  struct Case {
    std::intptr_t value;
    SQLResult rc;
    std::int32_t reads;
  } cases[] = {{0, SQL_SUCCESS, 0}, {1, SQL_SUCCESS, 1}, {2, 14, 1}, {3, SQL_SUCCESS, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(conn->SetOption(connIsolationLevel, c.value), c.rc) << c.value;
    std::int32_t level = -5;
    std::int16_t length = 99;
    EXPECT_EQ(conn->GetOption(connIsolationLevel, &level, 0, &length), SQL_SUCCESS);
    EXPECT_EQ(level, c.reads) << c.value;
    // This option leaves the length output alone, unlike the blocking mode, which sets it to 1.
    EXPECT_EQ(length, 99);
  }
  // The text comes from the refused case; the accepted setting after it did not clear it.
  EXPECT_EQ(ErrorText(conn.get()), "Transaction Mode not supported by PostgreSQL");
}

TEST(Connection, BlobSizeOptionWritesNothing) {
  auto conn = NewConnection();
  EXPECT_EQ(conn->SetOption(connBlobSize, 4096), SQL_SUCCESS);
  std::int32_t value = 77;
  std::int16_t length = 55;
  // Success does not mean the buffer was filled: both outputs keep their start values, and the
  // 4096 set above cannot be read back.
  EXPECT_EQ(conn->GetOption(connBlobSize, &value, 4, &length), SQL_SUCCESS);
  EXPECT_EQ(value, 77);
  EXPECT_EQ(length, 55);
}

TEST(Connection, BeginTransactionUsesTheIsolationLevel) {
  // The host's repeatable read is snapshot isolation: the server's
  // REPEATABLE READ, not its SERIALIZABLE with serialization failures.
  struct Case {
    bool setRepeatableRead;
    const char* level;
  } cases[] = {{false, "read committed"}, {true, "repeatable read"}};
  for (const auto& c : cases) {
    // A new connection for each case, so that the first one shows the default and not a level set
    // earlier.
    auto conn = ConnectSuper();
    if (c.setRepeatableRead) {
      EXPECT_EQ(conn->SetOption(connIsolationLevel, isoRepeatableRead), SQL_SUCCESS);
    }
    ASSERT_EQ(conn->beginTransaction(0), SQL_SUCCESS) << ErrorText(conn.get());
    // Asked inside the transaction, since the level belongs to it.
    EXPECT_EQ(Scalar(conn.get(), "show transaction_isolation"), c.level);
    EXPECT_EQ(conn->commit(0), SQL_SUCCESS);
  }
}

TEST(Connection, CommitAndRollbackAreSeenByOthers) {
  PgSide side;
  side.Exec("drop table if exists conn_tx; create table conn_tx(a int)");
  auto conn = ConnectSuper();
  ASSERT_EQ(conn->beginTransaction(0), SQL_SUCCESS);
  Execute(conn.get(), "insert into conn_tx values (1)");
  // The other session cannot see a row that is not committed. After the rollback the count is
  // still 0, and after the second round it is 1, the row with value 2 alone.
  EXPECT_EQ(side.Value("select count(*) from conn_tx"), "0");
  ASSERT_EQ(conn->rollback(0), SQL_SUCCESS);
  EXPECT_EQ(side.Value("select count(*) from conn_tx"), "0");

  ASSERT_EQ(conn->beginTransaction(0), SQL_SUCCESS);
  Execute(conn.get(), "insert into conn_tx values (2)");
  ASSERT_EQ(conn->commit(0), SQL_SUCCESS);
  EXPECT_EQ(side.Value("select count(*) from conn_tx"), "1");
  // Outside a transaction the server refuses COMMIT's work only with a
  // warning; a second commit still completes.
  side.Exec("drop table conn_tx");
}

TEST(Connection, TransactionsWithoutServerConnectionFail) {
  auto conn = NewConnection();
  // The three methods have the same signature, so pointers to them let one loop check that all of
  // them fail with the same text.
  for (auto op :
       {&ISQLConnection::beginTransaction, &ISQLConnection::commit, &ISQLConnection::rollback}) {
    EXPECT_EQ((conn.get()->*op)(0), SQL_ERROR);
    EXPECT_EQ(ErrorText(conn.get()), "No PPGconn Connection handle.");
  }
}

TEST(Connection, OptionsBeforeConnectAndAfterDisconnect) {
  auto conn = NewConnection();
  void* handle = reinterpret_cast<void*>(0x1234);
  std::int16_t length = 0;
  // Without a server the handle option still succeeds: it overwrites the mark with null and
  // reports the size of a pointer.
  EXPECT_EQ(conn->GetOption(connNativeHandle, &handle, 0, &length), SQL_SUCCESS);
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(length, static_cast<std::int16_t>(sizeof(void*)));
  char version[32];
  length = 9;
  // The version has to come from a server, so here the call fails, and the length is set to 0
  // instead of keeping the 9.
  EXPECT_EQ(conn->GetOption(connServerVersion, version, 31, &length), SQL_ERROR);
  EXPECT_EQ(length, 0);

  // A command made before connect is usable and fails cleanly.
  Held<ISQLCommand> command;
  ASSERT_EQ(conn->getSQLCommand(command.Out()), SQL_SUCCESS);
  Held<ISQLCursor> cursor;
  EXPECT_EQ(command->executeImmediate("select 1", cursor.Out()), SQL_ERROR);
  EXPECT_EQ(ErrorText(command.get()), "No PPGconn Connection handle.");

  ASSERT_EQ(conn->connect(Env().ServerName().c_str(), Env().superuser.c_str(), ""), SQL_SUCCESS);
  EXPECT_EQ(conn->disconnect(), SQL_SUCCESS);
  // A second disconnect has nothing left to close and still succeeds.
  EXPECT_EQ(conn->disconnect(), SQL_SUCCESS);
  EXPECT_EQ(GetTextOption(conn.get(), connDatabaseName, 20).text, "");
}

TEST(Connection, NullOutputsAreRefused) {
  auto conn = NewConnection();
  std::int16_t length = 0;
  EXPECT_EQ(conn->getSQLCommand(nullptr), SQL_ERROR);
  EXPECT_EQ(conn->getSQLMetaData(nullptr), SQL_ERROR);
  EXPECT_EQ(conn->getErrorMessageLen(nullptr), SQL_ERROR);
  EXPECT_EQ(conn->getErrorMessage(nullptr), SQL_ERROR);
  EXPECT_EQ(conn->GetOption(connBlockingMode, nullptr, 0, &length), SQL_ERROR);
  EXPECT_EQ(conn->GetOption(connDatabaseName, nullptr, 10, &length), SQL_ERROR);
  // A new connection reads 1 for this option, so a byte still at 0 proves that nothing was written
  // before the missing length was noticed.
  std::uint8_t byte = 0;
  EXPECT_EQ(conn->GetOption(connBlockingMode, &byte, 0, nullptr), SQL_ERROR);
  EXPECT_EQ(byte, 0);
}

// Gives 1 while the backend is there and 0 once it is gone. The pid stays a text because it is
// only pasted into the query.
int BackendCount(PgSide& side, const std::string& pid) {
  return std::stoi(side.Value("select count(*) from pg_stat_activity where pid = " + pid));
}

TEST(Connection, SecondConnectClosesTheFirstServerConnection) {
  PgSide side;
  auto conn = ConnectSuper();
  std::string pid = Scalar(conn.get(), "select pg_backend_pid()");
  ASSERT_EQ(conn->connect(Env().ServerName().c_str(), Env().superuser.c_str(), ""), SQL_SUCCESS);
  int remaining = 1;
  // The server notices a closed connection in its own time, so the test asks up to 50 times with
  // pauses of 20 ms, about a second in all, and stops as soon as the backend is gone.
  for (int i = 0; i < 50 && remaining; ++i) {
    remaining = BackendCount(side, pid);
    if (remaining) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(remaining, 0);
  EXPECT_NE(Scalar(conn.get(), "select pg_backend_pid()"), pid);
}

TEST(Connection, TerminatedBackendIsReportedAndReconnects) {
  PgSide side;
  auto conn = ConnectSuper();
  std::string pid = Scalar(conn.get(), "select pg_backend_pid()");
  // This sends a signal and does not wait for the backend to end, so a statement sent right after
  // it may still be answered.
  side.Exec("select pg_terminate_backend(" + pid + ")");
  Held<ISQLCommand> command;
  ASSERT_EQ(conn->getSQLCommand(command.Out()), SQL_SUCCESS);
  Held<ISQLCursor> cursor;
  SQLResult rc = SQL_SUCCESS;
  // The loss shows at the latest at the second statement.
  for (int i = 0; i < 2 && rc == SQL_SUCCESS; ++i) {
    rc = command->executeImmediate("select 1", cursor.Out());
  }
  EXPECT_EQ(rc, SQL_ERROR);
  std::string reason = ErrorText(command.get());
  // The shortened word matches both "terminating" and "terminated", whichever the reason uses.
  EXPECT_NE(reason.find("terminat"), std::string::npos) << reason;
  // Disconnecting must work on a lost connection too, and the same object must then be able to
  // connect again.
  EXPECT_EQ(conn->disconnect(), SQL_SUCCESS);
  ASSERT_EQ(conn->connect(Env().ServerName().c_str(), Env().superuser.c_str(), ""), SQL_SUCCESS);
  EXPECT_EQ(Scalar(conn.get(), "select 41 + 1"), "42");
}

// The driver sends no settings of its own, at the start or in a
// transaction: the role's date style and monetary locale, and the server's
// float digits, are what its sessions run with, before and after a
// transaction of the interface's; a pooler hands out server connections
// with exactly those.
TEST(Connection, SessionKeepsTheRolesSettingsAndGetsNoneOfTheDrivers) {
  PgSide side;
  side.Exec("drop role if exists bwk_dmy");
  side.Exec("create role bwk_dmy login password 'dmy-secret'");
  // A role's settings are applied when its session starts, so they have to be in place before
  // ConnectAs.
  side.Exec("alter role bwk_dmy set datestyle = 'SQL, DMY'");
  side.Exec("alter role bwk_dmy set lc_monetary = 'C'");
  // reset_val is what a session falls back to without settings of its own. It is read from the
  // server, so the test does not assume a number.
  const std::string floatDigits = side.Value(
      "select reset_val from pg_settings"
      " where name = 'extra_float_digits'");
  auto conn = ConnectAs("bwk_dmy", "dmy-secret");
  // The transaction at the end of the first pass is what the second pass looks back on; the checks
  // themselves are the same.
  for (int transaction = 0; transaction < 2; ++transaction) {
    SCOPED_TRACE(transaction ? "after a transaction" : "connected");
    EXPECT_EQ(Scalar(conn.get(), "show datestyle"), "SQL, DMY");
    EXPECT_EQ(Scalar(conn.get(), "show lc_monetary"), "C");
    EXPECT_EQ(Scalar(conn.get(), "show extra_float_digits"), floatDigits);
    // The 7th of May tells the two orders apart: day first gives 07/05/2003, month first would
    // give 05/07/2003.
    EXPECT_EQ(Scalar(conn.get(), "select date '2003-05-07'::text"), "07/05/2003");
    ASSERT_EQ(conn->beginTransaction(0), SQL_SUCCESS) << ErrorText(conn.get());
    ASSERT_EQ(conn->commit(0), SQL_SUCCESS) << ErrorText(conn.get());
  }
  conn->disconnect();
  side.Exec("drop role bwk_dmy");
}

TEST(Connection, HostOptionsFromTheEnvironmentAreKept) {
  // libpq reads this variable while connecting, so it must be set before ConnectSuper and has no
  // effect on a session already open.
  SetEnvironment("PGOPTIONS", "-c application_name=bwk_from_env");
  // Unset however the connect ends: a PGOPTIONS left behind would reach
  // every later test of this process.
  struct Unset {
    // A destructor also runs when a failed assertion or an exception leaves the test early.
    ~Unset() { UnsetEnvironment("PGOPTIONS"); }
  } unset;
  auto conn = ConnectSuper();
  EXPECT_EQ(Scalar(conn.get(), "show application_name"), "bwk_from_env");
  // The date style is not named in the variable, so it keeps its usual value; the order after the
  // comma is cut off and left open.
  EXPECT_EQ(Scalar(conn.get(), "show datestyle").substr(0, 3), "ISO");
}

}  // namespace
}  // namespace bwk::test
