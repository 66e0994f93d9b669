// The first thing a host does: load the library, make a driver and a
// connection, log in, and ask the server who it is.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dbxpress.h"
#include "tests/support/host.h"
#include "tests/support/server_log.h"
#include "tests/support/test_env.h"

namespace bwk::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The checks are EXPECT, since gtest's ASSERT can't be used in a function returning a value; after
// a failed GetOption the caller still gets whatever text holds.
std::string ServerVersion(ISQLConnection* conn) {
  char text[512] = {};
  // Starts at -1 so that a length the driver never wrote fails the check below.
  std::int16_t length = -1;
  // One byte less than the buffer is offered, keeping a final zero for strlen.
  EXPECT_EQ(conn->GetOption(connServerVersion, text, sizeof text - 1, &length), SQL_SUCCESS)
      << ErrorText(conn);
  // The reported length counts the terminating null: "abc" would give 4.
  EXPECT_EQ(length, static_cast<std::int16_t>(std::strlen(text) + 1));
  return text;
}

TEST(Smoke, HostReadsTheServerVersionThroughTheLibrary) {
  Held<ISQLDriver> driver;
  ASSERT_EQ(DriverEntry()(nullptr, nullptr, driver.Out()), SQL_SUCCESS);
  ASSERT_TRUE(driver);
  Held<ISQLConnection> conn;
  ASSERT_EQ(driver->getSQLConnection(conn.Out()), SQL_SUCCESS);
  ASSERT_TRUE(conn);

  ServerLog log;
  ASSERT_EQ(conn->connect(Env().ServerName().c_str(), Env().superuser.c_str(), ""), SQL_SUCCESS)
      << ErrorText(conn.get());
  const std::string version = ServerVersion(conn.get());
  // Taken before PgSide runs its own version(), which could otherwise satisfy the Contains check.
  const auto sent = log.Statements();

  EXPECT_THAT(version, StartsWith("PostgreSQL"));
  EXPECT_EQ(version, PgSide().Value("select version()"));
  EXPECT_THAT(sent, Contains(HasSubstr("version()")));
  EXPECT_EQ(conn->disconnect(), SQL_SUCCESS);
}

TEST(Smoke, PasswordUserLogsIn) {
  auto conn = ConnectPass();
  EXPECT_THAT(ServerVersion(conn.get()), StartsWith("PostgreSQL"));
}

}  // namespace
}  // namespace bwk::test
