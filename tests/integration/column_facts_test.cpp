// A statement that ran is never reported as failed because its columns'
// facts (not null, auto-increment) could not be read: the columns are then
// described as nullable and not auto-increment and the statement's result
// stands, inside a host transaction too. The facts query is made to fail by
// a lock on the default-expression catalogue that another session holds.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/cursor_reader.h"
#include "tests/support/host.h"

namespace bwk::test {
namespace {

TEST(ColumnFacts, AStatementThatRanStandsWhenItsFactsCannotBeRead) {
  PgSide side;
  side.Exec("drop table if exists facts_t");
  side.Exec("create table facts_t (id serial primary key, v text not null)");
  auto conn = ConnectSuper();
  // The backend learns the table and the driver the type catalogue first,
  // so that only the facts query needs the locked catalogue.
  Execute(conn.get(), "insert into facts_t (v) values ('warm')");
  EXPECT_EQ(Scalar(conn.get(), "select count(*) from facts_t"), "1");
  Execute(conn.get(), "set lock_timeout = '200ms'");

  for (bool hostTransaction : {false, true}) {
    SCOPED_TRACE(hostTransaction ? "inside a host transaction" : "outside");
    PgSide locker;
    locker.Exec("begin; lock table pg_catalog.pg_attrdef in access exclusive mode");
    if (hostTransaction) {
      ASSERT_EQ(conn->beginTransaction(0), SQL_SUCCESS);
    }
    const std::string value = hostTransaction ? "inside" : "outside";
    auto cursor =
        Query(conn.get(), "insert into facts_t (v) values ('" + value + "') returning id, v");
    for (std::uint16_t column : {1, 2}) {
      ColumnDescription d = Describe(cursor.get(), column);
      EXPECT_TRUE(d.nullable) << d.name;
      EXPECT_FALSE(d.autoIncrement) << d.name;
    }
    ASSERT_EQ(cursor->next(), SQL_SUCCESS);
    const std::string id = ValueText(cursor.get(), 1);
    EXPECT_EQ(ValueText(cursor.get(), 2), value);
    locker.Exec("rollback");
    if (hostTransaction) {
      EXPECT_EQ(conn->commit(0), SQL_SUCCESS) << ErrorText(conn.get());
    }
    EXPECT_EQ(side.Value("select v from facts_t where id = " + id), value);
  }

  // Once the catalogue can be read, the facts are there.
  auto cursor = Query(conn.get(), "insert into facts_t (v) values ('later') returning id, v");
  EXPECT_FALSE(Describe(cursor.get(), 1).nullable);
  EXPECT_TRUE(Describe(cursor.get(), 1).autoIncrement);
  EXPECT_FALSE(Describe(cursor.get(), 2).nullable);
  side.Exec("drop table facts_t");
}

}  // namespace
}  // namespace bwk::test
