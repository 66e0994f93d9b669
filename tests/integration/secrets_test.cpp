// The password never shows in what the driver tells the host: not in the
// error of a refused login, nor in the errors of a session it opened.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/host.h"
#include "tests/support/test_env.h"

namespace bwk::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(Secrets, RefusedPasswordIsNotInTheErrorText) {
  const std::string wrong = "Wr0ng-" + Env().password + "-'\\";
  auto conn = NewConnection();
  ASSERT_NE(conn->connect(Env().ServerName().c_str(), Env().passuser.c_str(), wrong.c_str()),
            SQL_SUCCESS);
  const std::string text = ErrorText(conn.get());
  EXPECT_THAT(text, HasSubstr("password authentication failed"));
  EXPECT_THAT(text, Not(HasSubstr(wrong)));
  EXPECT_THAT(text, Not(HasSubstr(Env().password)));
}

TEST(Secrets, SessionErrorsDoNotCarryThePassword) {
  auto conn = ConnectPass();
  Held<ISQLCommand> command;
  ASSERT_EQ(conn->getSQLCommand(command.Out()), SQL_SUCCESS);
  Held<ISQLCursor> cursor;
  ASSERT_NE(command->executeImmediate("select * from no_such_table", cursor.Out()), SQL_SUCCESS);
  EXPECT_THAT(ErrorText(command.get()), Not(HasSubstr(Env().password)));
  // A failed reconnect of the same object reports the new failure only.
  ASSERT_EQ(conn->disconnect(), SQL_SUCCESS);
  ASSERT_NE(conn->connect((Env().ServerName() + "_missing").c_str(), Env().passuser.c_str(),
                          Env().password.c_str()),
            SQL_SUCCESS);
  EXPECT_THAT(ErrorText(conn.get()), Not(HasSubstr(Env().password)));
  EXPECT_THAT(ErrorText(conn.get()), HasSubstr("_missing"));
}

}  // namespace
}  // namespace bwk::test
