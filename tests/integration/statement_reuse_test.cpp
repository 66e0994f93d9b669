// A statement text run again reuses a statement prepared on the server
// connection: seen from the server's side in pg_prepared_statements, which
// lists the statements of the session that asks, so the counts are read
// through the driver's own connection.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/cursor_reader.h"
#include "tests/support/host.h"
#include "tests/support/host_parameters.h"
#include "tests/support/test_env.h"

namespace bwk::test {
namespace {

using ::testing::HasSubstr;

class StatementReuse : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    PgSide side;
    side.Exec("drop table if exists reuse_items");
    side.Exec("create table reuse_items (id int primary key, name text)");
    side.Exec("insert into reuse_items select n, 'item ' || n from generate_series(1, 50) n");
  }
  static void TearDownTestSuite() { PgSide().Exec("drop table if exists reuse_items"); }
};

// A connection whose server name ends in `keywords` ("?prepared_statements=0").
Held<ISQLConnection> ConnectWith(const std::string& keywords) {
  auto conn = NewConnection();
  const std::string name = Env().ServerName() + keywords;
  if (conn->connect(name.c_str(), Env().superuser.c_str(), "") != SQL_SUCCESS) {
    throw std::runtime_error("connect " + name + ": " + ErrorText(conn.get()));
  }
  return conn;
}

// Prepares `sql`, sets `values` and executes: the first column of the first
// row, or "error: " and the command's text.
std::string RunText(ISQLCommand* command, const std::string& sql,
                    const std::vector<HostParameter>& values = {}) {
  if (command->prepare(sql.c_str(), static_cast<std::uint16_t>(values.size())) != SQL_SUCCESS) {
    return "error: " + ErrorText(command);
  }
  SetParameters(command, values);
  Held<ISQLCursor> cursor;
  if (command->execute(cursor.Out()) != SQL_SUCCESS) return "error: " + ErrorText(command);
  if (!cursor) return "no rows";
  if (cursor->next() != SQL_SUCCESS) return "no row";
  return ValueText(cursor.get(), 1);
}

Held<ISQLCommand> NewCommand(ISQLConnection* conn) {
  Held<ISQLCommand> command;
  if (conn->getSQLCommand(command.Out()) != SQL_SUCCESS) throw std::runtime_error("no command");
  return command;
}

// How many statements the driver keeps prepared on `conn`'s server
// connection with this text (all of them for an empty text). The question
// is asked in a text of its own each time, so that it never counts itself.
std::string Kept(ISQLConnection* conn, const std::string& text = {}) {
  static int asked = 0;
  std::string sql = "select count(*) from pg_prepared_statements where name like 'bwk\\_%' /* " +
                    std::to_string(++asked) + " */";
  if (!text.empty()) {
    std::string quoted;
    for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    sql += " and statement = '" + quoted + "'";
  }
  return Scalar(conn, sql);
}

struct ReuseCase {
  const char* name;
  std::string sql;
  std::string prepared;  // the text the server keeps
  std::vector<HostParameter> (*values)(int round);
};

std::vector<HostParameter> NoValues(int) {
  return {};
}
std::vector<HostParameter> AnId(int round) {
  return {HostParameter::Int32(round + 1)};
}
std::vector<HostParameter> ANameAndId(int round) {
  return {HostParameter::Text("item " + std::to_string(round + 1)), HostParameter::Int32(0)};
}

// Run once, the text goes as before and nothing is kept; run again, it is
// prepared once and every later run uses that one statement, each with its
// own values and its own right answer.
TEST_F(StatementReuse, ATextRunAgainIsPreparedOnceAndReused) {
  const ReuseCase cases[] = {
      {"one marker", "select name from reuse_items where id = ?",
       "select name from reuse_items where id = $1", AnId},
      {"two markers", "select id from reuse_items where name = ? and id > ?",
       "select id from reuse_items where name = $1 and id > $2", ANameAndId},
      {"no marker", "select count(*) from reuse_items", "select count(*) from reuse_items",
       NoValues},
  };
  auto conn = ConnectSuper();
  for (const ReuseCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto command = NewCommand(conn.get());
    std::vector<std::string> answers;
    for (int round = 0; round < 5; ++round) {
      answers.push_back(RunText(command.get(), c.sql, c.values(round)));
      if (round == 0) {
        EXPECT_EQ(Kept(conn.get(), c.prepared), "0");
      }
    }
    EXPECT_EQ(Kept(conn.get(), c.prepared), "1");
    for (int round = 0; round < 5; ++round) {
      // The same text from another command of the connection uses it too.
      EXPECT_EQ(RunText(NewCommand(conn.get()).get(), c.sql, c.values(round)), answers[round]);
    }
    EXPECT_EQ(Kept(conn.get(), c.prepared), "1");
  }
  EXPECT_EQ(
      RunText(NewCommand(conn.get()).get(), "select name from reuse_items where id = ?", AnId(6)),
      "item 7");
}

// What the host reads of a failing statement is the same on its first run,
// its preparing run and its reuse, and a failed run keeps the statement.
TEST_F(StatementReuse, FailuresReadAsOnTheFirstRun) {
  auto conn = ConnectSuper();
  auto command = NewCommand(conn.get());
  const std::string sql = "select 10 / ? from reuse_items where id = 1";
  std::vector<std::string> texts;
  for (int round = 0; round < 3; ++round) {
    texts.push_back(RunText(command.get(), sql, {HostParameter::Int32(0)}));
  }
  EXPECT_THAT(texts[0], HasSubstr("division by zero"));
  EXPECT_EQ(texts[1], texts[0]);
  EXPECT_EQ(texts[2], texts[0]);
  EXPECT_EQ(RunText(command.get(), sql, {HostParameter::Int32(5)}), "2");
  EXPECT_EQ(Kept(conn.get(), "select 10 / $1 from reuse_items where id = 1"), "1");
  // Refused when prepared: the same text as when sent whole, every time.
  texts.clear();
  for (int round = 0; round < 4; ++round) {
    texts.push_back(
        RunText(command.get(), "select v from reuse_missing where id = ?", AnId(round)));
    EXPECT_EQ(texts[round], texts[0]);
  }
  EXPECT_THAT(texts[0], HasSubstr("relation \"reuse_missing\" does not exist"));
  EXPECT_THAT(texts[0], HasSubstr("LINE 1: select v from reuse_missing where id = $1"));
}

// Texts that are not one planned statement go as before, however often they
// run: several statements in one text, transaction control, settings, and
// a $1 written without parameters (whose refusal keeps the server's text).
TEST_F(StatementReuse, OtherStatementsAreNeverPrepared) {
  auto conn = ConnectSuper();
  auto command = NewCommand(conn.get());
  const char* texts[] = {"select 1; select 2", "begin", "commit", "set application_name = 'x'",
                         "show application_name"};
  for (const char* text : texts) {
    for (int round = 0; round < 3; ++round) RunText(command.get(), text);
  }
  for (int round = 0; round < 3; ++round) {
    EXPECT_THAT(RunText(command.get(), "select $1::int"), HasSubstr("there is no parameter $1"));
  }
  // Among them, one planned statement run twice: the only one kept.
  for (int round = 0; round < 2; ++round) RunText(command.get(), "select 'planned'");
  EXPECT_EQ(Kept(conn.get()), "1");
  EXPECT_EQ(Kept(conn.get(), "select 'planned'"), "1");
}

// At most the bound's number of statements stay prepared; the least
// recently used goes first, with a DEALLOCATE the server has run by the
// next statement outside a transaction block.
TEST_F(StatementReuse, TheLeastRecentlyUsedIsDeallocatedBeyondTheBound) {
  auto conn = ConnectWith("?prepared_statements=3");
  auto command = NewCommand(conn.get());
  auto text = [](int k) { return "select " + std::to_string(k) + " as k"; };
  for (int k = 1; k <= 3; ++k) {
    for (int round = 0; round < 2; ++round)
      EXPECT_EQ(RunText(command.get(), text(k)), std::to_string(k));
  }
  EXPECT_EQ(Kept(conn.get()), "3");
  // Used again, 1 is the most recent: 2 goes when 4 comes.
  EXPECT_EQ(RunText(command.get(), text(1)), "1");
  for (int round = 0; round < 2; ++round) EXPECT_EQ(RunText(command.get(), text(4)), "4");
  EXPECT_EQ(Kept(conn.get()), "3");
  EXPECT_EQ(Kept(conn.get(), text(2)), "0");
  EXPECT_EQ(Kept(conn.get(), text(1)), "1");
  EXPECT_EQ(Kept(conn.get(), text(4)), "1");
}

TEST_F(StatementReuse, TheDefaultBoundIs64) {
  auto conn = ConnectSuper();
  auto command = NewCommand(conn.get());
  for (int k = 1; k <= 70; ++k) {
    const std::string text = "select " + std::to_string(k) + " as k";
    for (int round = 0; round < 2; ++round) RunText(command.get(), text);
  }
  EXPECT_EQ(Kept(conn.get()), "64");
}

// prepared_statements=0 in the server name turns reuse off; a value that is
// not a count up to 1000 fails the connect before any server is asked.
TEST_F(StatementReuse, TheServerNameTurnsReuseOff) {
  auto conn = ConnectWith("?prepared_statements=0&application_name=reuse_off");
  auto command = NewCommand(conn.get());
  for (int round = 0; round < 4; ++round) {
    EXPECT_EQ(RunText(command.get(), "select name from reuse_items where id = ?", AnId(round)),
              "item " + std::to_string(round + 1));
  }
  EXPECT_EQ(Kept(conn.get()), "0");
  auto reusing = ConnectWith("?application_name=reuse_on");
  for (int round = 0; round < 2; ++round) {
    RunText(NewCommand(reusing.get()).get(), "select name from reuse_items where id = ?",
            AnId(round));
  }
  EXPECT_EQ(Kept(reusing.get()), "1");
  // The client library still gets the other keywords.
  EXPECT_EQ(Scalar(conn.get(), "show application_name"), "reuse_off");
  for (const char* value : {"x", "-1", "1001", ""}) {
    auto refused = NewConnection();
    const std::string name = Env().ServerName() + "?prepared_statements=" + value;
    EXPECT_EQ(refused->connect(name.c_str(), Env().superuser.c_str(), ""), SQL_ERROR);
    EXPECT_EQ(ErrorText(refused.get()),
              std::string("Could not connect to the database server [Malformed part of the "
                          "server name [prepared_statements=") +
                  value + "]].");
  }
}

// Another session changes the table under a prepared statement: outside a
// transaction block the driver prepares it again and the host reads the new
// columns; inside one the server's refusal aborts the transaction, and the
// next run outside prepares again.
TEST_F(StatementReuse, ARecolumnedTableIsPreparedAgain) {
  PgSide side;
  side.Exec("drop table if exists reuse_shape");
  side.Exec("create table reuse_shape (id int, a text)");
  side.Exec("insert into reuse_shape values (1, 'one')");
  auto conn = ConnectSuper();
  auto columns = [&conn] {
    auto cursor = Query(conn.get(), "select * from reuse_shape");
    std::uint16_t count = 0;
    cursor->getColumnCount(&count);
    return count;
  };
  for (int round = 0; round < 2; ++round) EXPECT_EQ(columns(), 2);
  EXPECT_EQ(Kept(conn.get(), "select * from reuse_shape"), "1");
  side.Exec("alter table reuse_shape add column b text default 'bee'");
  EXPECT_EQ(columns(), 3);
  EXPECT_EQ(Kept(conn.get(), "select * from reuse_shape"), "1");

  side.Exec("alter table reuse_shape add column c int default 3");
  ASSERT_EQ(conn->beginTransaction(0), SQL_SUCCESS);
  EXPECT_THAT(RunText(NewCommand(conn.get()).get(), "select * from reuse_shape"),
              HasSubstr("cached plan must not change result type"));
  ASSERT_EQ(conn->rollback(0), SQL_SUCCESS);
  EXPECT_EQ(columns(), 4);
  EXPECT_EQ(Kept(conn.get(), "select * from reuse_shape"), "1");
  side.Exec("drop table reuse_shape");
}

// The same change made through the connection itself forgets the prepared
// statements at once, so a transaction that alters a table and reads it
// goes on.
TEST_F(StatementReuse, ASchemaChangeOfTheConnectionsOwnForgetsThem) {
  PgSide side;
  side.Exec("drop table if exists reuse_own");
  side.Exec("create table reuse_own (id int)");
  side.Exec("insert into reuse_own values (1)");
  auto conn = ConnectSuper();
  auto command = NewCommand(conn.get());
  for (int round = 0; round < 2; ++round) RunText(command.get(), "select * from reuse_own");
  ASSERT_EQ(conn->beginTransaction(0), SQL_SUCCESS);
  Execute(conn.get(), "alter table reuse_own add column b int default 7");
  auto cursor = Query(conn.get(), "select * from reuse_own");
  std::uint16_t count = 0;
  cursor->getColumnCount(&count);
  EXPECT_EQ(count, 2);
  cursor = {};
  // Prepared again at once, for the new columns; the old one's DEALLOCATE
  // waits for the end of the transaction.
  EXPECT_EQ(Kept(conn.get(), "select * from reuse_own"), "2");
  ASSERT_EQ(conn->commit(0), SQL_SUCCESS) << ErrorText(conn.get());
  EXPECT_EQ(Kept(conn.get(), "select * from reuse_own"), "1");
  side.Exec("drop table reuse_own");
}

// The name of the statement kept for `text`, or "" when there is none.
std::string KeptName(ISQLConnection* conn, const std::string& text) {
  static int asked = 0;
  std::string quoted;
  for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return Scalar(conn,
                "select coalesce(min(name), '') from pg_prepared_statements where "
                "statement = '" +
                    quoted + "' /* " + std::to_string(++asked) + " */");
}

// A rollback keeps the statements, unless it undoes a schema change made in
// the transaction: then those prepared since for the changed schema go, and
// a read in the next transaction finds the columns as they are again.
TEST_F(StatementReuse, ARollbackForgetsOnlyWhatASchemaChangeItUndoesMade) {
  PgSide side;
  side.Exec("drop table if exists reuse_undo");
  side.Exec("create table reuse_undo (id int)");
  side.Exec("insert into reuse_undo values (1)");
  auto conn = ConnectSuper();
  const std::string sql = "select * from reuse_undo";
  auto columns = [&conn, &sql] {
    auto cursor = Query(conn.get(), sql);
    std::uint16_t count = 0;
    cursor->getColumnCount(&count);
    return count;
  };
  for (int round = 0; round < 2; ++round) EXPECT_EQ(columns(), 1);
  const std::string kept = KeptName(conn.get(), sql);
  ASSERT_NE(kept, "");
  ASSERT_EQ(conn->beginTransaction(0), SQL_SUCCESS);
  EXPECT_EQ(columns(), 1);
  ASSERT_EQ(conn->rollback(0), SQL_SUCCESS);
  Execute(conn.get(), "begin");
  EXPECT_EQ(columns(), 1);
  Execute(conn.get(), "rollback");
  EXPECT_EQ(KeptName(conn.get(), sql), kept);

  for (const bool throughTheInterface : {true, false}) {
    SCOPED_TRACE(throughTheInterface ? "rollback()" : "ROLLBACK");
    ASSERT_EQ(conn->beginTransaction(0), SQL_SUCCESS);
    Execute(conn.get(), "alter table reuse_undo add column b int default 2");
    for (int round = 0; round < 2; ++round) EXPECT_EQ(columns(), 2);
    if (throughTheInterface) {
      ASSERT_EQ(conn->rollback(0), SQL_SUCCESS);
    } else {
      Execute(conn.get(), "rollback");
    }
    ASSERT_EQ(conn->beginTransaction(0), SQL_SUCCESS);
    EXPECT_EQ(columns(), 1);
    ASSERT_EQ(conn->commit(0), SQL_SUCCESS);
  }
  side.Exec("drop table reuse_undo");
}

// A new server connection starts with no statement; what the old one had
// is prepared again there, also after the server ended the old one.
TEST_F(StatementReuse, AReconnectedServerPreparesAgain) {
  auto conn = ConnectSuper();
  auto command = NewCommand(conn.get());
  const std::string sql = "select name from reuse_items where id = ?";
  for (int round = 0; round < 2; ++round) RunText(command.get(), sql, AnId(round));
  PgSide side;
  side.Exec("select pg_terminate_backend(" + Scalar(conn.get(), "select pg_backend_pid()") + ")");
  EXPECT_THAT(RunText(command.get(), sql, AnId(2)), HasSubstr("error: "));
  ASSERT_EQ(conn->disconnect(), SQL_SUCCESS);
  ASSERT_EQ(conn->connect(Env().ServerName().c_str(), Env().superuser.c_str(), ""), SQL_SUCCESS);
  EXPECT_EQ(Kept(conn.get()), "0");
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(RunText(command.get(), sql, AnId(round + 10)), "item " + std::to_string(round + 11));
  }
  EXPECT_EQ(Kept(conn.get(), "select name from reuse_items where id = $1"), "1");
}

// A host that deallocates the driver's statements: with DEALLOCATE ALL
// through the driver, which forgets them, and behind its back on the native
// handle, where the next run outside a transaction block prepares again.
TEST_F(StatementReuse, StatementsDeallocatedByTheHostArePreparedAgain) {
  auto conn = ConnectSuper();
  auto command = NewCommand(conn.get());
  const std::string sql = "select name from reuse_items where id = ?";
  for (int round = 0; round < 2; ++round) RunText(command.get(), sql, AnId(round));
  Execute(conn.get(), "deallocate all");
  ASSERT_EQ(conn->beginTransaction(0), SQL_SUCCESS);
  EXPECT_EQ(RunText(command.get(), sql, AnId(3)), "item 4");
  ASSERT_EQ(conn->commit(0), SQL_SUCCESS);

  PGconn* native = nullptr;
  ASSERT_EQ(command->GetOption(commNativeHandle, &native, sizeof native, nullptr), SQL_SUCCESS);
  PQclear(PQexec(native, "deallocate all"));
  EXPECT_EQ(RunText(command.get(), sql, AnId(4)), "item 5");
  EXPECT_EQ(RunText(command.get(), sql, AnId(5)), "item 6");
  EXPECT_EQ(Kept(conn.get(), "select name from reuse_items where id = $1"), "1");
}

// A value sent as bytea is typed in the prepared statement: the same text
// with a text value is another statement (which reads "é" as one character,
// where bytea would read its two bytes).
TEST_F(StatementReuse, ValuesOfAnotherTypeGetAStatementOfTheirOwn) {
  auto conn = ConnectSuper();
  auto command = NewCommand(conn.get());
  const std::string sql = "select length(?)";
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(RunText(command.get(), sql, {HostParameter::Bytes("\xc3\xa9")}), "2");
    EXPECT_EQ(RunText(command.get(), sql, {HostParameter::Text("\xc3\xa9")}), "1");
  }
  EXPECT_EQ(Kept(conn.get(), "select length($1)"), "2");
}

// A streamed read of a text that is kept prepared reads the same rows.
TEST_F(StatementReuse, StreamedReadsOfAReusedTextWork) {
  auto conn = ConnectSuper();
  auto command = NewCommand(conn.get());
  const std::string sql = "select name from reuse_items where id <= ? order by id";
  for (int round = 0; round < 2; ++round) RunText(command.get(), sql, {HostParameter::Int32(3)});
  ASSERT_EQ(command->SetOption(commFetchChunkRows, 2), SQL_SUCCESS);
  ASSERT_EQ(command->prepare(sql.c_str(), 1), SQL_SUCCESS);
  SetParameters(command.get(), {HostParameter::Int32(3)});
  Held<ISQLCursor> cursor;
  ASSERT_EQ(command->execute(cursor.Out()), SQL_SUCCESS) << ErrorText(command.get());
  EXPECT_EQ(ReadAll(cursor.get()),
            (std::vector<std::vector<std::string>>{{"item 1"}, {"item 2"}, {"item 3"}}));
  cursor = {};
  EXPECT_EQ(Kept(conn.get(), "select name from reuse_items where id <= $1 order by id"), "1");
}

}  // namespace
}  // namespace bwk::test
