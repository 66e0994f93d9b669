// COPY to and from the client: a host has no way to hand the driver a
// copy's data or to take it, so such a copy is ended at once with a text
// that says so, and the connection is ready for the next statement.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/cursor_reader.h"
#include "tests/support/host.h"

namespace bwk::test {
namespace {

using ::testing::StartsWith;

TEST(ClientCopy, EndsAtOnceWithATextAndTheNextStatementWorks) {
  PgSide side;
  side.Exec("drop table if exists copy_t; create table copy_t (n int)");
  const struct Case {
    const char* sql;
    const char* rowsAfter;  // copy_t's rows afterwards
  } cases[] = {
      {"copy copy_t from stdin", "0"},
      {"copy copy_t (n) from stdin with (format csv)", "0"},
      // The rest of the text is not run once the copy failed.
      {"copy copy_t from stdin; insert into copy_t values (9)", "0"},
      {"copy (select 1) to stdout", "0"},
      // Rows of a copy to the client are read and dropped, many or none.
      {"copy (select g from generate_series(1, 200000) g) to stdout", "0"},
      {"copy copy_t to stdout", "0"},
  };
  auto conn = ConnectSuper();
  const std::string pid = Scalar(conn.get(), "select pg_backend_pid()");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    Held<ISQLCommand> command;
    ASSERT_EQ(conn->getSQLCommand(command.Out()), SQL_SUCCESS);
    Held<ISQLCursor> cursor;
    EXPECT_EQ(command->executeImmediate(c.sql, cursor.Out()), SQL_ERROR);
    EXPECT_EQ(cursor.get(), nullptr);
    EXPECT_THAT(ErrorText(command.get()),
                StartsWith("COPY to or from the client is not supported; "));
    EXPECT_EQ(side.Value("select state from pg_stat_activity where pid = " + pid), "idle");
    EXPECT_EQ(Scalar(conn.get(), "select 41 + 1"), "42");
    EXPECT_EQ(side.Value("select count(*) from copy_t"), c.rowsAfter);
  }
  side.Exec("drop table copy_t");
}

}  // namespace
}  // namespace bwk::test
