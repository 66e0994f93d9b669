// getColumns and getIndices send the names as parameter values of one
// statement text per form of name, which the statement reuse keeps prepared
// from its second run: the answers are those of the first run and of a
// connection with prepared statements off, through every kind of name and
// through schema changes between requests.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/integration/metadata_support.h"
#include "tests/support/cursor_reader.h"
#include "tests/support/test_env.h"

namespace bwk::test {
namespace {

using ::testing::Contains;
using ::testing::Not;

// A connection to the metadata database whose server name ends in
// `keywords` ("?prepared_statements=0").
Held<ISQLConnection> ConnectMetaWith(const std::string& keywords) {
  EnsureMetaDatabase(kMetaDatabase);
  auto conn = NewConnection();
  const std::string server = Env().host + ":" + Env().port + "/" + kMetaDatabase + keywords;
  if (conn->connect(server.c_str(), Env().superuser.c_str(), "") != SQL_SUCCESS) {
    throw std::runtime_error("connect " + server + ": " + ErrorText(conn.get()));
  }
  return conn;
}

// One request: getColumns (with a column pattern) or getIndices.
struct Request {
  bool columns;
  const char* table;
  const char* column;
  std::uint32_t mask;
};

// The answer as a host reads it: the column names, then every row.
struct Answer {
  std::vector<std::string> names;
  std::vector<Row> rows;
  bool operator==(const Answer&) const = default;
};

Answer Ask(ISQLMetaData* meta, const Request& r) {
  Held<ISQLCursor> cursor;
  const SQLResult rc = r.columns ? meta->getColumns(r.table, r.column, r.mask, cursor.Out())
                                 : meta->getIndices(r.table, r.mask, cursor.Out());
  if (rc != SQL_SUCCESS || !cursor) {
    throw std::runtime_error(std::string(r.columns ? "getColumns " : "getIndices ") +
                             (r.table ? r.table : "(null)") + ": " + ErrorText(meta));
  }
  Answer a;
  a.names = ColumnNames(cursor.get());
  a.rows = ReadRows(cursor.get());
  return a;
}

std::string Describe(const Request& r) {
  return std::string(r.columns ? "getColumns(" : "getIndices(") + (r.table ? r.table : "null") +
         ", " + (r.column ? r.column : "null") + ", " + std::to_string(r.mask) + ")";
}

// Whether the tests talk to the server through a pooler, which may hand
// each request to another server connection.
bool Pooled() {
  const char* mode = std::getenv("BWK_POOL_MODE");
  return mode && *mode;
}

// How many statements the driver keeps prepared on `conn`'s server
// connection whose text holds `fragment`. Asked in a text of its own each
// time, so that the question never counts itself.
std::string KeptWith(ISQLConnection* conn, const std::string& fragment) {
  static int asked = 0;
  return Scalar(conn,
                "select count(*) from pg_prepared_statements where name like 'bwk\\_%' and "
                "strpos(statement, '" +
                    fragment + "') > 0 /* " + std::to_string(++asked) + " */");
}

const Request kRequests[] = {
    {true, "meta_serial", nullptr, maskAny},
    {true, "META_SERIAL", "n%", maskAny},
    {true, "meta_ident", nullptr, colAutoIncrement},
    {true, "public.meta_serial", "id", maskAny},
    {true, "\"meta_mixed\"", "Mixed%", maskAny},
    {true, "meta_%", nullptr, maskAny},
    {true, "meta'quote", nullptr, maskAny},
    {true, "meta\\\\slash", nullptr, maskAny},
    {true, "bwk_meta.public.meta_mixed", nullptr, maskAny},
    {true, "no_such_table", nullptr, maskAny},
    {true, nullptr, "k_", maskAny},
    {false, "meta_ident", nullptr, maskAny},
    {false, "META_SERIAL", nullptr, idxNonUnique},
    {false, "public.meta_serial", nullptr, idxPrimary},
    {false, "meta%", nullptr, maskAny},
    {false, "meta'quote", nullptr, maskAny},
    {false, nullptr, nullptr, maskAny},
};

// Each request asked three times (sent as text, then prepared, then run
// prepared), between the others, answers as a connection with prepared
// statements off does.
TEST(CatalogueReuse, RepeatedRequestsAnswerAsWithPreparedStatementsOff) {
  auto plainConn = ConnectMetaWith("?prepared_statements=0");
  auto plain = MetaDataOf(plainConn.get());
  auto conn = ConnectMetaWith("");
  auto meta = MetaDataOf(conn.get());
  std::vector<Answer> expected;
  for (const Request& r : kRequests) expected.push_back(Ask(plain.get(), r));
  for (int round = 0; round < 3; ++round) {
    for (std::size_t i = 0; i < std::size(kRequests); ++i) {
      const Answer got = Ask(meta.get(), kRequests[i]);
      EXPECT_EQ(got.names, expected[i].names) << Describe(kRequests[i]) << " round " << round;
      EXPECT_EQ(got.rows, expected[i].rows) << Describe(kRequests[i]) << " round " << round;
    }
  }
  // The answers are those of rows the server has.
  EXPECT_FALSE(expected[0].rows.empty());
  EXPECT_FALSE(expected[11].rows.empty());
}

// On a direct connection the requests of one form of name share one
// prepared statement whatever the names, and none is prepared with prepared
// statements off.
TEST(CatalogueReuse, NamesOfOneFormShareOnePreparedStatement) {
  if (Pooled()) GTEST_SKIP() << "the prepared statements of a pooler's connections vary";
  for (const char* keywords : {"", "?prepared_statements=0"}) {
    auto conn = ConnectMetaWith(keywords);
    auto meta = MetaDataOf(conn.get());
    for (const char* table : {"meta_serial", "meta_ident", "meta_mixed", "meta_serial"}) {
      Ask(meta.get(), {true, table, nullptr, maskAny});
      Ask(meta.get(), {false, table, nullptr, maskAny});
    }
    const std::string expected = *keywords ? "0" : "1";
    EXPECT_EQ(KeptWith(conn.get(), "a.attname operator(pg_catalog.~~) $"), expected) << keywords;
    EXPECT_EQ(KeptWith(conn.get(), "as INDEX_NAME"), expected) << keywords;
  }
}

// A table that exists for one test of the metadata database.
class ScratchTable {
 public:
  ScratchTable() {
    SideExec(kMetaDatabase, "drop table if exists reuse_scratch");
    SideExec(kMetaDatabase, "create table reuse_scratch (a int primary key)");
  }
  ~ScratchTable() { SideExec(kMetaDatabase, "drop table if exists reuse_scratch"); }
};

// A column or index added or dropped between requests, by another client or
// by the host on the same connection, shows in the next answer of the
// statement already prepared.
TEST(CatalogueReuse, SchemaChangesBetweenRequestsShow) {
  ScratchTable scratch;
  auto conn = ConnectMetaWith("");
  auto meta = MetaDataOf(conn.get());
  const Request columns{true, "reuse_scratch", nullptr, maskAny};
  const Request indices{false, "reuse_scratch", nullptr, maskAny};
  auto names = [&] { return Column(Ask(meta.get(), columns).rows, "COLUMN_NAME"); };
  auto indexNames = [&] { return Column(Ask(meta.get(), indices).rows, "INDEX_NAME"); };
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(names(), std::vector<std::string>{"a"});
    EXPECT_EQ(indexNames(), std::vector<std::string>{"reuse_scratch_pkey"});
  }
  SideExec(kMetaDatabase, "alter table reuse_scratch add column b text");
  SideExec(kMetaDatabase, "create index reuse_scratch_b on reuse_scratch (b)");
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "b"}));
  EXPECT_THAT(indexNames(), Contains("reuse_scratch_b"));
  Execute(conn.get(), "alter table reuse_scratch add column c int");
  Execute(conn.get(), "drop index reuse_scratch_b");
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_THAT(indexNames(), Not(Contains("reuse_scratch_b")));
  ASSERT_EQ(conn->beginTransaction(0), SQL_SUCCESS) << ErrorText(conn.get());
  Execute(conn.get(), "alter table reuse_scratch drop column b");
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "c"}));
  ASSERT_EQ(conn->rollback(0), SQL_SUCCESS) << ErrorText(conn.get());
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "b", "c"}));
}

}  // namespace
}  // namespace bwk::test
