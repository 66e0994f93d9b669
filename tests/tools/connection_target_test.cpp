// Where dbxsql connects: URIs, connection strings, -h/-p/-d/-U and the PG
// variables, and the server name the driver gets for them.
#include "tools/dbxsql/connection_target.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace bwk::dbxsql {
namespace {

// One row of the table: the request and environment that go in, and the target expected out. The
// default user equals the login name Resolve passes, so a row names a user only when its input
// does. An empty password means that none was given.
struct Case {
  const char* what;
  TargetRequest request;
  std::map<std::string, std::string> environment;
  std::optional<std::string> serverName;  // none: refused; "": nothing named
  std::string user = "login";
  std::string password = "";
};

std::optional<ConnectionTarget> Resolve(const Case& c, std::string& error) {
  // Stands in for getenv, with null for a variable that isn't set, so the PG variables of the
  // machine running the tests can't change a result. The pointer refers into the case's own map,
  // which outlives the call.
  const auto lookup = [&c](const char* name) -> const char* {
    const auto found = c.environment.find(name);
    return found == c.environment.end() ? nullptr : found->second.c_str();
  };
  return ResolveTarget(c.request, lookup, "login", error);
}

// Checks how the sources rank and how their parts are rewritten into one server name. Without a
// database the user's name serves, so PGPORT=5433 with PGUSER=ann gives localhost:5433/ann.
// Several hosts are regrouped, h1:1,h2:2 becoming h1,h2:1,2. A URI's user and password leave the
// name and are decoded, s%40cret to s@cret, while its query keeps its escapes.
TEST(ResolveTarget, WhatNamesTheServer) {
  // Fields left out of a row keep their defaults. In a plain database name the characters that
  // would delimit the server name are escaped, so a/b?c%d turns into a%2Fb%3Fc%25d.
  const Case cases[] = {
      {"nothing names a server", {}, {}, ""},
      {"PGUSER alone names none", {}, {{"PGUSER", "me"}}, "", "me"},
      {"an empty variable counts as unset", {}, {{"PGHOST", ""}}, ""},
      {"PGHOST, PGPORT, PGDATABASE",
       {},
       {{"PGHOST", "db.example.org"}, {"PGPORT", "5433"}, {"PGDATABASE", "sales"}},
       "db.example.org:5433/sales"},
      {"PGDATABASE alone: localhost", {}, {{"PGDATABASE", "sales"}}, "localhost/sales"},
      {"PGPORT alone: the user's database",
       {},
       {{"PGPORT", "5433"}, {"PGUSER", "ann"}},
       "localhost:5433/ann",
       "ann"},
      {"PGHOSTADDR without PGHOST is the host", {}, {{"PGHOSTADDR", "10.0.0.7"}}, "10.0.0.7/login"},
      {"options win over the variables",
       {.host = "h", .port = "1", .dbname = "d", .user = "u"},
       {{"PGHOST", "eh"}, {"PGPORT", "2"}, {"PGDATABASE", "ed"}, {"PGUSER", "eu"}},
       "h:1/d",
       "u"},
      {"an IPv6 host gets brackets", {.host = "::1", .dbname = "d"}, {}, "[::1]/d"},
      {"a socket directory as host",
       {.host = "/run/postgresql", .port = "5432", .dbname = "d"},
       {},
       "/run/postgresql:5432/d"},
      {"a database name with specials is escaped",
       {.dbname = "a/b?c%d"},
       {},
       "localhost/a%2Fb%3Fc%25d"},
      {"a URI",
       {.dbname = "postgresql://ann:s%40cret@db:5433/sales?sslmode=require&application_name=a%26b"},
       {{"PGHOST", "other"}},
       "db:5433/sales?sslmode=require&application_name=a%26b",
       "ann",
       "s@cret"},
      {"a URI in --server wins over -h and -U",
       {.server = "postgres://bob@db/x", .host = "h", .user = "u"},
       {},
       "db/x",
       "bob"},
      {"a URI of several hosts", {.server = "postgresql://h1:1,h2:2/d"}, {}, "h1,h2:1,2/d"},
      {"a URI with an IPv6 host", {.server = "postgresql://[::1]:5433/d"}, {}, "[::1]:5433/d"},
      {"a URI without host takes the variables",
       {.server = "postgresql:///d"},
       {{"PGHOST", "eh"}, {"PGPORT", "7"}},
       "eh:7/d"},
      {"a connection string",
       {.dbname = "host=h port=5 dbname='my db' user=u password='it\\'s' connect_timeout=3"},
       {},
       "h:5/my db?connect_timeout=3",
       "u",
       "it's"},
      {"a connection string with escapes", {.server = "dbname='a\\'b' host = h"}, {}, "h/a'b"},
      {"a server name is taken whole",
       {.server = "h:1/d?sslmode=disable", .user = "u"},
       {{"PGHOST", "x"}},
       "h:1/d?sslmode=disable",
       "u"},
      {"a server name goes with no -h", {.server = "h:1/d", .host = "x"}, {}, std::nullopt},
      {"hostaddr with a host is refused",
       {.dbname = "host=h hostaddr=1.2.3.4 dbname=d"},
       {},
       std::nullopt},
      {"hostaddr alone is the host", {.dbname = "hostaddr=1.2.3.4 dbname=d"}, {}, "1.2.3.4/d"},
      {"an unterminated quote", {.dbname = "dbname='x"}, {}, std::nullopt},
      {"a keyword without a value", {.dbname = "dbname=x host"}, {}, std::nullopt},
      {"a broken escape", {.server = "postgresql://h/d%zz"}, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    // Fresh for each row, so a message left by an earlier refusal can't satisfy the check below.
    std::string error;
    const auto target = Resolve(c, error);
    // A refusal has to return no target and also say why; there is nothing to dereference after
    // it.
    if (!c.serverName) {
      EXPECT_FALSE(target) << c.what;
      EXPECT_FALSE(error.empty()) << c.what;
      continue;
    }
    // Ends the whole test at the first row that wrongly gives no target, since the lines below
    // dereference it. The other checks let the remaining rows run, and c.what tells which row
    // failed.
    ASSERT_TRUE(target) << c.what << ": " << error;
    // An empty server name and named being false must go together, as when only PGUSER is set.
    EXPECT_EQ(target->named, !c.serverName->empty()) << c.what;
    EXPECT_EQ(target->serverName, *c.serverName) << c.what;
    EXPECT_EQ(target->user, c.user) << c.what;
    EXPECT_EQ(target->password, c.password) << c.what;
    EXPECT_EQ(target->hasPassword, !c.password.empty()) << c.what;
  }
}

TEST(ConnectionString, Recognised) {
  EXPECT_TRUE(IsConnectionUri("postgresql://h/d"));
  EXPECT_TRUE(IsConnectionUri("postgres://h/d"));
  EXPECT_FALSE(IsConnectionUri("postgresqlx://h/d"));
  EXPECT_TRUE(IsConnectionString("dbname=x"));
  EXPECT_FALSE(IsConnectionString("sales"));
}

}  // namespace
}  // namespace bwk::dbxsql
