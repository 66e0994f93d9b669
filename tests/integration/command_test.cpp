// Executing statements: affected rows, error texts, options, and the cursors
// a query returns.
#include <gtest/gtest.h>

#include "tests/support/cursor_reader.h"
#include "tests/support/host.h"

namespace bwk::test {
namespace {

// Drives a command through statements, failures and options and checks the result codes, texts and
// outputs a host gets. The fixture connects, takes one command and makes an empty cmd_t before
// each test. Run sends a text through that command into the shared cursor, and Rows asks the same
// command for its count, so it speaks of the latest Run. Execute and Query are given the
// connection alone, so they serve for work beside the fixture's command. A last test, without the
// fixture, watches the process's standard error.
class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    conn = ConnectSuper();
    ASSERT_EQ(conn->getSQLCommand(command.Out()), SQL_SUCCESS);
    // The table is an ordinary one and outlives the test, so the drop is what gives the next test
    // an empty table.
    Execute(conn.get(), "drop table if exists cmd_t; create table cmd_t(a int)");
  }
  SQLResult Run(const char* sql) { return command->executeImmediate(sql, cursor.Out()); }
  std::uint32_t Rows() {
    // A start value no case expects, so a call that succeeds without writing the count is noticed.
    std::uint32_t rows = 12345;
    EXPECT_EQ(command->getRowsAffected(&rows), SQL_SUCCESS);
    return rows;
  }

  Held<ISQLConnection> conn;
  Held<ISQLCommand> command;
  Held<ISQLCursor> cursor;
};

TEST_F(CommandTest, ReportsAffectedRows) {
  // The cases build on each other and must keep their order. The insert gives 1, 2, 3; the update
  // turns 2 and 3 into 3 and 4; the delete then finds a single 4. The two table statements must
  // report 0, not the count left by the delete.
  struct Case {
    const char* sql;
    std::uint32_t rows;
  } cases[] = {
      {"insert into cmd_t values (1), (2), (3)", 3},
      {"update cmd_t set a = a + 1 where a > 1", 2},
      {"delete from cmd_t where a = 4", 1},
      {"create table cmd_t2(b int)", 0},
      {"drop table cmd_t2", 0},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Run(c.sql), SQL_SUCCESS) << c.sql << ": " << ErrorText(command.get());
    EXPECT_FALSE(cursor) << c.sql;
    EXPECT_EQ(Rows(), c.rows) << c.sql;
  }
}

TEST_F(CommandTest, EmptyAndRejectedStatements) {
  EXPECT_EQ(Run(""), SQL_ERROR);
  EXPECT_EQ(ErrorText(command.get()), "Query is empty");
  EXPECT_EQ(Run("   "), SQL_ERROR);
  EXPECT_EQ(ErrorText(command.get()), "Query is empty");

  EXPECT_EQ(Run("select * from no_such_table"), SQL_ERROR);
  std::string rejected = ErrorText(command.get());
  EXPECT_NE(rejected.find("no_such_table"), std::string::npos) << rejected;
  EXPECT_EQ(rejected.back(), '\n');  // the server's text, untrimmed
  // A success leaves the last failure's text; the next failure replaces it.
  EXPECT_EQ(Run("insert into cmd_t values (1)"), SQL_SUCCESS);
  EXPECT_EQ(ErrorText(command.get()), rejected);
  EXPECT_EQ(Run("select 1/0"), SQL_ERROR);
  EXPECT_NE(ErrorText(command.get()).find("division by zero"), std::string::npos);
}

TEST_F(CommandTest, Options) {
  // Zero is refused too, but without a text. It has to be tried first, since the text set by the
  // next call would stay.
  EXPECT_EQ(command->SetOption(commStoredProc, 0), DBXERR_NOTSUPPORTED);
  EXPECT_EQ(ErrorText(command.get()), "");
  EXPECT_EQ(command->SetOption(commStoredProc, 1), DBXERR_NOTSUPPORTED);
  EXPECT_EQ(ErrorText(command.get()),
            "PostgreSQL does not support stored procedures. Use functions instead.");

  // A flag reads back as 0 or 1, not as the number set: -1 gives 1. For option 3 the value 0x100
  // gives 0, as its low byte is zero although the whole number is not.
  struct Case {
    std::int32_t option;
    std::intptr_t set;
    std::int32_t reads;
  } flags[] = {{2, -1, 1}, {2, 0, 0}, {3, 0x100, 0}, {3, 1, 1}};
  for (const auto& c : flags) {
    EXPECT_EQ(command->SetOption(c.option, c.set), SQL_SUCCESS);
    std::int32_t value = -9;
    EXPECT_EQ(command->GetOption(c.option, &value, 4, nullptr), SQL_SUCCESS);
    EXPECT_EQ(value, c.reads) << c.option << "=" << c.set;
  }
  // These options report success and write neither the value nor the length, so a host finds its
  // own start values, here -9 and -3.
  for (std::int32_t option : {0, 1, 6}) {
    std::int32_t value = -9;
    std::int16_t length = -3;
    EXPECT_EQ(command->GetOption(option, &value, 4, &length), SQL_SUCCESS);
    EXPECT_EQ(value, -9);
    EXPECT_EQ(length, -3);
  }
  void* handle = nullptr;
  EXPECT_EQ(command->GetOption(commNativeHandle, &handle, 8, nullptr), SQL_SUCCESS);
  EXPECT_NE(handle, nullptr);

  // The call succeeds with no value buffer and reports the parameter as blank.
  std::int32_t blank = 0;
  EXPECT_EQ(command->getParameter(1, 0, nullptr, 0, &blank), SQL_SUCCESS);
  EXPECT_EQ(blank, 1);
  // The address is a mark that is compared and never followed; it shows that getNextCursor
  // succeeds without storing a cursor, not even a null one.
  ISQLCursor* untouched = reinterpret_cast<ISQLCursor*>(0x10);
  EXPECT_EQ(command->getNextCursor(&untouched), SQL_SUCCESS);
  EXPECT_EQ(untouched, reinterpret_cast<ISQLCursor*>(0x10));
}

TEST_F(CommandTest, CloseForgetsTheText) {
  ASSERT_EQ(Run("insert into cmd_t values (1), (2)"), SQL_SUCCESS);
  // Closing sets the count back from 2 to 0 and drops the text, so execute then fails just as an
  // empty statement does.
  EXPECT_EQ(command->close(), SQL_SUCCESS);
  EXPECT_EQ(Rows(), 0u);
  EXPECT_EQ(command->execute(cursor.Out()), SQL_ERROR);
  EXPECT_EQ(ErrorText(command.get()), "Query is empty");
}

TEST_F(CommandTest, NextStepsThroughEveryRowOnce) {
  struct Case {
    const char* sql;
    int rows;
  } cases[] = {{"select 1 where false", 0}, {"select generate_series(1, 3)", 3}};
  for (const auto& c : cases) {
    ASSERT_EQ(Run(c.sql), SQL_SUCCESS);
    for (int i = 0; i < c.rows; ++i) EXPECT_EQ(cursor->next(), SQL_SUCCESS);
    EXPECT_EQ(cursor->next(), DBXERR_EOF);
    // The end is lasting: asking again gives the same code, and an empty result starts with it.
    EXPECT_EQ(cursor->next(), DBXERR_EOF);
  }
}

TEST_F(CommandTest, CursorsOfOneCommandStayValidTogether) {
  Execute(conn.get(), "insert into cmd_t values (7), (8)");
  auto first = Query(conn.get(), "select a from cmd_t order by a");
  ASSERT_EQ(command->prepare("select a * 10 from cmd_t order by a", 0), SQL_SUCCESS);
  // Two executions of one prepared text give two cursors with positions of their own. They are
  // read in the reverse of the order they were opened, so a shared position or a result replaced
  // by the later execution would show.
  Held<ISQLCursor> second, third;
  ASSERT_EQ(command->execute(second.Out()), SQL_SUCCESS);
  ASSERT_EQ(command->execute(third.Out()), SQL_SUCCESS);
  command.reset();  // the cursors keep what they need
  EXPECT_EQ(ReadAll(third.get()), (std::vector<std::vector<std::string>>{{"70"}, {"80"}}));
  EXPECT_EQ(ReadAll(second.get()), (std::vector<std::vector<std::string>>{{"70"}, {"80"}}));
  EXPECT_EQ(ReadAll(first.get()), (std::vector<std::vector<std::string>>{{"7"}, {"8"}}));
}

TEST_F(CommandTest, CursorOptions) {
  ASSERT_EQ(Run("select 'x'::text"), SQL_SUCCESS);
  std::int16_t length = 0;
  std::int16_t stringLength = 0;
  // The length output receives the size of the value in bytes, 2 for this 16-bit number.
  EXPECT_EQ(cursor->GetOption(curDefaultStringLength, &stringLength, 2, &length), SQL_SUCCESS);
  EXPECT_EQ(stringLength, 100);
  EXPECT_EQ(length, 2);
  EXPECT_EQ(cursor->SetOption(curDefaultStringLength, 500), SQL_SUCCESS);
  EXPECT_EQ(cursor->GetOption(curDefaultStringLength, &stringLength, 2, &length), SQL_SUCCESS);
  EXPECT_EQ(stringLength, 500);
  EXPECT_EQ(Describe(cursor.get(), 1).length, 100u);  // described at construction

  struct Case {
    std::int32_t option;
    std::uint8_t initial;
  } flags[] = {{curKeepUnlistedTypes, 1}, {curTextAsMemo, 0}};
  for (const auto& c : flags) {
    // Neither 0 nor 1, so an option that was not written cannot pass for a flag.
    std::uint8_t value = 0xEE;
    EXPECT_EQ(cursor->GetOption(c.option, &value, 1, &length), SQL_SUCCESS);
    EXPECT_EQ(value, c.initial);
    EXPECT_EQ(length, 1);
    EXPECT_EQ(cursor->SetOption(c.option, !c.initial), SQL_SUCCESS);
    EXPECT_EQ(cursor->GetOption(c.option, &value, 1, &length), SQL_SUCCESS);
    EXPECT_EQ(value, !c.initial);
  }
  std::int32_t dummy = 0;
  // A number past the cursor's options.
  EXPECT_EQ(cursor->SetOption(curTextAsMemo + 1, 1), DBXERR_NOTSUPPORTED);
  EXPECT_EQ(cursor->GetOption(curTextAsMemo + 1, &dummy, 4, &length), DBXERR_NOTSUPPORTED);
}

TEST_F(CommandTest, BadColumnNumbersAreRefused) {
  ASSERT_EQ(Run("select 1 as a, 2 as b"), SQL_SUCCESS);
  ASSERT_EQ(cursor->next(), SQL_SUCCESS);
  // Columns count from 1, so with two columns 0 and 3 are the nearest wrong numbers on either
  // side, and 65535 is the largest the type holds. A refused call must leave its outputs as they
  // were, which the start values 77, 5 and the z's show.
  for (std::uint16_t column : {0, 3, 65535}) {
    std::uint16_t type = 77, sub = 77;
    EXPECT_EQ(cursor->getColumnType(column, &type, &sub), SQL_ERROR);
    EXPECT_EQ(type, 77);
    EXPECT_EQ(ErrorText(cursor.get()), "Invalid column number " + std::to_string(column));
    std::int32_t value = 5, blank = 5;
    EXPECT_EQ(cursor->getLong(column, &value, &blank), SQL_ERROR);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(blank, 5);
    char name[8] = "zzzzzzz";
    EXPECT_EQ(cursor->getColumnName(column, name), SQL_ERROR);
    EXPECT_STREQ(name, "zzzzzzz");
  }
  std::uint16_t count = 0;
  EXPECT_EQ(cursor->getColumnCount(&count), SQL_SUCCESS);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(cursor->getColumnCount(nullptr), SQL_ERROR);
  // Column 1 exists, so the error comes from the null outputs and not from the number.
  EXPECT_EQ(cursor->getColumnType(1, nullptr, nullptr), SQL_ERROR);
}

}  // namespace
}  // namespace bwk::test

namespace bwk::test {
namespace {

// libpq writes notices to standard error unless the program installs a handler of its own, which
// would put server texts into the host's output.
TEST(CommandNotices, ServerNoticesDoNotReachStandardError) {
  auto conn = ConnectSuper();
  ::testing::internal::CaptureStderr();
  Execute(conn.get(), "do $$ begin raise notice 'bwk-notice-marker'; end $$");
  Execute(conn.get(), "drop table if exists bwk_never_there");  // a NOTICE too
  // The capture ends before the checks, so that their own failure texts are not swallowed.
  std::string written = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(written.find("bwk-notice-marker"), std::string::npos) << written;
  EXPECT_EQ(written.find("NOTICE"), std::string::npos) << written;
}

}  // namespace
}  // namespace bwk::test
