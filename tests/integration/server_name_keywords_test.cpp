// The server name's keyword part, "host:port/db?keyword=value&...", as a host
// uses it: the client library's connection keywords reach it, what it does
// not know or what the server name may not set is refused by name before any
// server is asked, and a database whose name holds the characters the form
// makes special stays reachable through escapes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/cursor_reader.h"
#include "tests/support/dead_port.h"
#include "tests/support/host.h"
#include "tests/support/test_env.h"

namespace bwk::test {
namespace {

Held<ISQLConnection> ConnectNamed(const std::string& serverName) {
  auto conn = NewConnection();
  if (conn->connect(serverName.c_str(), Env().superuser.c_str(), "") != SQL_SUCCESS) {
    throw std::runtime_error("connect " + serverName + ": " + ErrorText(conn.get()));
  }
  return conn;
}

TEST(ServerNameKeywords, ReachTheClientLibraryAndTheLastSettingWins) {
  auto conn = ConnectNamed(Env().ServerName() +
                           "?application_name=first&connect_timeout=20&"
                           "application_name=bwk%26keywords%3Dyes%25");
  EXPECT_EQ(Scalar(conn.get(), "select current_setting('application_name')"), "bwk&keywords=yes%");
}

TEST(ServerNameKeywords, SeveralHostsWithTargetSessionAttributes) {
  DeadPort dead;
  const auto& env = Env();
  auto conn = ConnectNamed(env.host + "," + env.host + ":" + dead.port() + "," + env.port + "/" +
                           env.database + "?target_session_attrs=read-write");
  EXPECT_EQ(Scalar(conn.get(), "select inet_server_port()::text"), env.port);
}

// Each is refused before any server is asked, naming what is wrong; a
// connection that was open before is closed, as by any connect.
TEST(ServerNameKeywords, UnknownRefusedAndMalformedPartsAreNamed) {
  struct Case {
    const char* keywords;
    const char* reason;
  } cases[] = {
      {"?sslmod=require", "The client library knows no connection keyword [sslmod]"},
      {"?sslmode=disable&SSLMODE=disable",
       "The client library knows no connection keyword [SSLMODE]"},
      {"?user=bwk_pass", "The server name may not set the connection keyword [user]"},
      {"?password=s3cret", "The server name may not set the connection keyword [password]"},
      {"?dbname=postgres", "The server name may not set the connection keyword [dbname]"},
      {"?service=x", "The server name may not set the connection keyword [service]"},
      {"?sslmode", "Malformed part of the server name [sslmode]"},
      {"?ssl mode=disable", "Malformed part of the server name [ssl mode]"},
      {"?application_name=a%00", "Malformed part of the server name [application_name=a%00]"},
  };
  for (const auto& c : cases) {
    auto conn = ConnectSuper();
    const std::string name = Env().ServerName() + c.keywords;
    ASSERT_EQ(conn->connect(name.c_str(), Env().superuser.c_str(), ""), SQL_ERROR) << name;
    EXPECT_EQ(ErrorText(conn.get()),
              std::string("Could not connect to the database server [") + c.reason + "].")
        << name;
    Held<ISQLCommand> command;
    ASSERT_EQ(conn->getSQLCommand(command.Out()), SQL_SUCCESS);
    Held<ISQLCursor> cursor;
    EXPECT_NE(command->executeImmediate("select 1", cursor.Out()), SQL_SUCCESS) << name;
  }
}

TEST(ServerNameKeywords, EscapesReachADatabaseWithSpecialCharacters) {
  const std::string database = "bwk odd?&=%/#name";
  PgSide side;
  side.Exec("drop database if exists \"" + database + "\"");
  side.Exec("create database \"" + database + "\"");
  {
    const auto& env = Env();
    auto conn = ConnectNamed(env.host + ":" + env.port +
                             "/bwk%20odd%3F%26%3D%25%2F%23name?application_name=escaped");
    EXPECT_EQ(Scalar(conn.get(), "select current_database()::text"), database);
    EXPECT_EQ(Scalar(conn.get(), "select current_setting('application_name')"), "escaped");
    char name[256] = {};
    std::int16_t length = 0;
    ASSERT_EQ(conn->GetOption(connDatabaseName, name, sizeof name - 1, &length), SQL_SUCCESS);
    EXPECT_EQ(std::string(name), database);
  }
  // The driver's connection is gone once released; the server may take a
  // moment to see it.
  for (int i = 0; i < 50; ++i) {
    if (side.Value("select count(*) from pg_stat_activity where datname = '" + database + "'") ==
        "0") {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  side.Exec("drop database \"" + database + "\"");
}

}  // namespace
}  // namespace bwk::test
