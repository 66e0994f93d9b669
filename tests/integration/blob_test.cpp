// Large objects through getBlobSize and getBlob: read whole or in part,
// inside and outside a host transaction, missing, null, with oids above
// 2^31, and with every descriptor closed again.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/cursor_reader.h"
#include "tests/support/host.h"
#include "tests/support/server_log.h"
#include "tests/support/test_env.h"

namespace bwk::test {
namespace {

// Must match the substring length in SetUpTestSuite. It is no multiple of 256, so the object ends
// inside a run of the pattern, on byte 231.
constexpr std::uint32_t kSmall = 1000;
// 10,485,760 bytes, which is the 256-byte pattern repeated 40,960 times in SetUpTestSuite; change
// both together.
constexpr std::uint32_t kLarge = 10u << 20;
// Fills buffers before a read. The pattern holds this value too, at offset 165 of each run, so it
// marks unwritten bytes only where the pattern would put something else.
constexpr std::uint8_t kGuard = 0xA5;
constexpr std::size_t kGuardBytes = 16;

// The rows of blob_t, by id.
enum Row { kSmallRow = 1, kLargeRow, kNullRow, kMissingRow, kHighOidRow };
// ForgetObjects unlinks this oid before the table is filled, so row 4 names an object that does
// not exist.
constexpr char kMissingOid[] = "123456";
// Above 2,147,483,647, so it fits an unsigned 32-bit oid but not a signed one.
constexpr char kHighOid[] = "3000000000";

// Every object holds the bytes 0, 1, ... 255, 0, 1, ... up to its size.
bool HoldsThePattern(const std::vector<std::uint8_t>& buffer, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    // The cast wraps at 256, so offset 256 expects 0 again. The buffer must hold at least size
    // bytes, as nothing checks that here.
    if (buffer[i] != static_cast<std::uint8_t>(i)) return false;
  }
  return true;
}

bool Untouched(const std::vector<std::uint8_t>& buffer, std::size_t from) {
  // Starting at 0 checks the whole buffer; starting at its end checks nothing and gives true.
  for (std::size_t i = from; i < buffer.size(); ++i) {
    if (buffer[i] != kGuard) return false;
  }
  return true;
}

// The transaction statements among those a backend sent.
std::vector<std::string> TransactionStatements(const ServerLog& log, int pid) {
  std::vector<std::string> found;
  for (const auto& s : log.Statements(pid)) {
    // Matches the exact lower-case text and keeps the order sent. Other statements are dropped, a
    // "commit" among them.
    if (s == "begin" || s == "end" || s == "rollback") found.push_back(s);
  }
  return found;
}

// Counts a backend's fast-path calls of one large-object function in the
// server log after `offset` (the server logs them with every statement).
int FastPathCalls(std::uintmax_t offset, int pid, const std::string& function) {
  std::ifstream in(Env().log_path);
  // Skips what was logged before the caller took the offset, so earlier calls are not counted.
  in.seekg(static_cast<std::streamoff>(offset));
  // The brackets keep process 12 from matching the lines of process 123.
  const std::string backend = "[" + std::to_string(pid) + "]";
  const std::string call = "fastpath function call: \"" + function + "\"";
  int count = 0;
  std::string line;
  while (std::getline(in, line)) {
    if (line.find(backend) != std::string::npos && line.find(call) != std::string::npos) ++count;
  }
  return count;
}

// The suite fills blob_t once through a side session, and the tests only read it. Each test gets
// its own connection, whose backend pid picks its statements out of the shared server log.
class BlobTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    PgSide side;
    side.Exec("create extension if not exists lo");
    // Clears what an interrupted run left behind; otherwise creating the table or the object with
    // the fixed oid would fail.
    ForgetObjects(side);
    // The temporary table lives only in this session, so the inserts that read it must run here
    // too. The ids follow the Row enum: 4 holds an oid without an object, and 5 a one-byte object
    // whose 0 is the start of the pattern.
    side.Exec(
        "create temp table pattern as select decode(repeat(string_agg(lpad(to_hex(g), 2, '0'),"
        "'' order by g), 40960), 'hex') as bytes from generate_series(0, 255) g;"
        "create table blob_t (id int primary key, l lo);"
        "insert into blob_t select 1, lo_from_bytea(0, substring(bytes for 1000)) from pattern;"
        "insert into blob_t select 2, lo_from_bytea(0, bytes) from pattern;"
        "insert into blob_t values (3, null), (4, " +
        std::string(kMissingOid) + "), (5, lo_from_bytea(" + kHighOid + ", '\\x00'))");
  }
  static void TearDownTestSuite() {
    PgSide side;
    ForgetObjects(side);
  }
  // Drops blob_t and every object it names, and the objects of the fixed oids.
  static void ForgetObjects(PgSide& side) {
    // The objects go before the table, as the table is what names them. Selecting from
    // pg_largeobject_metadata limits lo_unlink to objects that exist, since it raises an error for
    // a missing one. The last select finds the fixed oids even when the table is gone.
    side.Exec(
        "do $$ begin if to_regclass('blob_t') is not null then "
        "perform lo_unlink(oid) from pg_largeobject_metadata where oid in (select l from blob_t);"
        "drop table blob_t; end if; end $$;"
        "select lo_unlink(oid) from pg_largeobject_metadata where oid in (" +
        std::string(kMissingOid) + ", " + kHighOid + ")");
  }

  void SetUp() override {
    conn_ = ConnectSuper();
    pid_ = std::stoi(Scalar(conn_.get(), "select pg_backend_pid()"));
  }

  // A cursor on the lo column of one row, stepped to it.
  Held<ISQLCursor> RowOf(Row row) {
    auto cursor = Query(conn_.get(), "select l from blob_t where id = " + std::to_string(row));
    // Throws because a gtest ASSERT can only stand in a function returning void.
    if (cursor->next() != SQL_SUCCESS) throw std::runtime_error("no row");
    return cursor;
  }

  // A failed ASSERT leaves only this helper; the calling test runs on, marked as failed.
  void BeginHostTransaction() { ASSERT_EQ(conn_->beginTransaction(0), SQL_SUCCESS); }

  std::string BackendState() {
    // Asked from another session, because a backend asked about itself would report "active".
    return PgSide().Value("select state from pg_stat_activity where pid = " + std::to_string(pid_));
  }

  Held<ISQLConnection> conn_;
  int pid_ = 0;
};

TEST_F(BlobTest, TheLoColumnIsABlob) {
  auto cursor = RowOf(kSmallRow);
  ColumnDescription d = Describe(cursor.get(), 1);
  EXPECT_EQ(d.type, fldBLOB);
  EXPECT_EQ(d.subtype, fldstLARGEOBJECT);
}

TEST_F(BlobTest, ReadsWholeObjectsInsideAndOutsideAHostTransaction) {
  struct Case {
    Row row;
    std::uint32_t size;
    bool hostTransaction;
  } cases[] = {
      {kSmallRow, kSmall, false},
      {kSmallRow, kSmall, true},
      {kLargeRow, kLarge, false},
      {kLargeRow, kLarge, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + (c.hostTransaction ? " inside" : " outside"));
    auto cursor = RowOf(c.row);
    // The transaction begins before the log is opened, so the host's own begin is not taken for
    // one the driver sent.
    if (c.hostTransaction) BeginHostTransaction();
    ServerLog log;

    std::uint32_t size = 0;
    // Neither 0 nor a value a getter is expected to give, so the check below proves that the flag
    // was written.
    std::int32_t blank = -7;
    ASSERT_EQ(cursor->getBlobSize(1, &size, &blank), SQL_SUCCESS) << ErrorText(cursor.get());
    EXPECT_EQ(blank, 0);
    EXPECT_EQ(size, c.size);

    // The extra bytes after the object catch a read that writes past the length it was given.
    std::vector<std::uint8_t> buffer(size + kGuardBytes, kGuard);
    blank = -7;
    ASSERT_EQ(cursor->getBlob(1, buffer.data(), &blank, size), SQL_SUCCESS)
        << ErrorText(cursor.get());
    EXPECT_EQ(blank, 0);
    EXPECT_TRUE(HoldsThePattern(buffer, size));
    EXPECT_TRUE(Untouched(buffer, size));

    if (c.hostTransaction) {
      // The getters must work inside the open transaction, neither starting nor ending one.
      EXPECT_TRUE(TransactionStatements(log, pid_).empty());
      EXPECT_EQ(BackendState(), "idle in transaction");
      EXPECT_EQ(conn_->commit(0), SQL_SUCCESS) << ErrorText(conn_.get());
    } else {
      // A large-object descriptor lives only within a transaction, so without one from the host
      // each getter wraps its own: one pair for getBlobSize, one for getBlob.
      const std::vector<std::string> each{"begin", "end", "begin", "end"};
      EXPECT_EQ(TransactionStatements(log, pid_), each);
      EXPECT_EQ(BackendState(), "idle");
    }
  }
}

TEST_F(BlobTest, ATransactionTheHostBeganByStatementIsLeftToTheHost) {
  PgSide side;
  side.Exec("drop table if exists blob_note; create table blob_note (n int)");
  auto cursor = RowOf(kSmallRow);
  // Sent as plain statement text, not through beginTransaction, so the driver has to notice the
  // open transaction some other way than by that call.
  Execute(conn_.get(), "begin");
  Execute(conn_.get(), "insert into blob_note values (1)");
  ServerLog log;
  std::uint32_t size = 0;
  std::int32_t blank = 0;
  ASSERT_EQ(cursor->getBlobSize(1, &size, &blank), SQL_SUCCESS) << ErrorText(cursor.get());
  EXPECT_EQ(size, kSmall);
  EXPECT_TRUE(TransactionStatements(log, pid_).empty());
  Execute(conn_.get(), "rollback");
  // The count is 0 only if the rollback still covered the insert; had getBlobSize ended the
  // transaction, the row would have stayed.
  EXPECT_EQ(side.Value("select count(*) from blob_note"), "0");
  side.Exec("drop table blob_note");
}

TEST_F(BlobTest, AShorterLengthReadsOnlyThatMany) {
  auto cursor = RowOf(kSmallRow);
  // Length 0 must succeed and write nothing, and 999 stops one byte short of the object's end.
  for (std::uint32_t length : {0u, 1u, 10u, kSmall - 1}) {
    SCOPED_TRACE(length);
    std::vector<std::uint8_t> buffer(length + kGuardBytes, kGuard);
    std::int32_t blank = -7;
    ASSERT_EQ(cursor->getBlob(1, buffer.data(), &blank, length), SQL_SUCCESS)
        << ErrorText(cursor.get());
    EXPECT_TRUE(HoldsThePattern(buffer, length));
    EXPECT_TRUE(Untouched(buffer, length));
  }
}

TEST_F(BlobTest, AnOidAbove2To31IsRead) {
  auto cursor = RowOf(kHighOidRow);
  std::uint32_t size = 0;
  std::int32_t blank = -7;
  ASSERT_EQ(cursor->getBlobSize(1, &size, &blank), SQL_SUCCESS) << ErrorText(cursor.get());
  EXPECT_EQ(size, 1u);
  std::vector<std::uint8_t> buffer(1 + kGuardBytes, kGuard);
  ASSERT_EQ(cursor->getBlob(1, buffer.data(), &blank, size), SQL_SUCCESS)
      << ErrorText(cursor.get());
  EXPECT_TRUE(HoldsThePattern(buffer, 1));
  EXPECT_TRUE(Untouched(buffer, 1));
}

TEST_F(BlobTest, AMissingObjectFailsWithItsMessage) {
  for (bool hostTransaction : {false, true}) {
    SCOPED_TRACE(hostTransaction ? "inside" : "outside");
    auto cursor = RowOf(kMissingRow);
    if (hostTransaction) BeginHostTransaction();
    ServerLog log;
    std::uint32_t size = 77;
    std::int32_t blank = -7;
    EXPECT_EQ(cursor->getBlobSize(1, &size, &blank), SQL_ERROR);
    EXPECT_EQ(blank, 0);
    // On failure the null flag is set to 0 but the size keeps the caller's value.
    EXPECT_EQ(size, 77u);
    const std::string message = ErrorText(cursor.get());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(message.rfind("Cannot open the specified blob [", 0), 0u) << message;
    EXPECT_NE(message.find("large object " + std::string(kMissingOid) + " does not exist"),
              std::string::npos)
        << message;

    // Inside the host's transaction the server now refuses everything, so
    // only the start of the message is the same.
    std::vector<std::uint8_t> buffer(kGuardBytes, kGuard);
    EXPECT_EQ(cursor->getBlob(1, buffer.data(), &blank, 8), SQL_ERROR);
    EXPECT_EQ(ErrorText(cursor.get()).rfind("Cannot open the specified blob [", 0), 0u);
    EXPECT_TRUE(Untouched(buffer, 0));

    if (hostTransaction) {
      // The host's transaction is the host's to end.
      EXPECT_TRUE(TransactionStatements(log, pid_).empty());
      EXPECT_EQ(conn_->rollback(0), SQL_SUCCESS) << ErrorText(conn_.get());
    } else {
      // Each failed getter rolls back the transaction it began, so the second call starts afresh
      // and does not meet an aborted one.
      const std::vector<std::string> each{"begin", "rollback", "begin", "rollback"};
      EXPECT_EQ(TransactionStatements(log, pid_), each);
    }
    EXPECT_EQ(Scalar(conn_.get(), "select 1"), "1");  // the connection goes on
  }
}

TEST_F(BlobTest, ANullWritesNothingAndSendsNothing) {
  auto cursor = RowOf(kNullRow);
  ServerLog log;
  std::uint32_t size = 0xDEADBEEF;
  // Starts at 0, unlike in the other tests, because here the getter must make it nonzero. It is
  // reset before getBlob so that the second call has to prove it again.
  std::int32_t blank = 0;
  EXPECT_EQ(cursor->getBlobSize(1, &size, &blank), SQL_SUCCESS);
  EXPECT_NE(blank, 0);
  EXPECT_EQ(size, 0xDEADBEEF);
  std::vector<std::uint8_t> buffer(kGuardBytes, kGuard);
  blank = 0;
  EXPECT_EQ(cursor->getBlob(1, buffer.data(), &blank, 8), SQL_SUCCESS);
  EXPECT_NE(blank, 0);
  EXPECT_TRUE(Untouched(buffer, 0));
  EXPECT_TRUE(log.Statements(pid_).empty());
}

TEST_F(BlobTest, WithoutACurrentRowNothingIsSent) {
  // The cursor is left before its first row: RowOf would have stepped to it.
  auto cursor = Query(conn_.get(), "select l from blob_t where id = 1");
  ServerLog log;
  std::uint32_t size = 77;
  std::int32_t blank = 0;
  std::vector<std::uint8_t> buffer(kGuardBytes, kGuard);
  EXPECT_EQ(cursor->getBlobSize(1, &size, &blank), SQL_ERROR);
  EXPECT_EQ(cursor->getBlob(1, buffer.data(), &blank, 8), SQL_ERROR);
  EXPECT_EQ(ErrorText(cursor.get()), "No current row.");
  EXPECT_EQ(size, 77u);
  EXPECT_TRUE(Untouched(buffer, 0));
  EXPECT_TRUE(log.Statements(pid_).empty());
}

// The server closes leftover descriptors when a transaction ends, so a leak would only show inside
// one long transaction. That is why all 2000 calls share the host's.
TEST_F(BlobTest, EveryDescriptorIsClosedInALongHostTransaction) {
  constexpr int kCalls = 2000;
  auto cursor = RowOf(kSmallRow);
  BeginHostTransaction();
  // Taken after the setup, so that only the calls of the loop are counted.
  const auto offset = std::filesystem::file_size(Env().log_path);
  int failures = 0;
  for (int i = 0; i < kCalls; ++i) {
    std::uint32_t size = 0;
    std::int32_t blank = 0;
    // Failures are counted, not asserted one by one, so a broken getter gives one report and not
    // 2000.
    if (cursor->getBlobSize(1, &size, &blank) != SQL_SUCCESS || size != kSmall) ++failures;
  }
  EXPECT_EQ(failures, 0) << ErrorText(cursor.get());
  // Exactly one open and one close per call: fewer closes would mean a leak, and more opens would
  // mean needless work on the server.
  EXPECT_EQ(FastPathCalls(offset, pid_, "lo_open"), kCalls);
  EXPECT_EQ(FastPathCalls(offset, pid_, "lo_close"), kCalls);
  EXPECT_EQ(conn_->commit(0), SQL_SUCCESS) << ErrorText(conn_.get());
}

}  // namespace
}  // namespace bwk::test
