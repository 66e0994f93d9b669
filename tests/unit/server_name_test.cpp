#include "convert/server_name.h"

#include <gtest/gtest.h>

namespace bwk {
namespace {

TEST(ParseServerName, SplitsHostPortAndDatabase) {
  struct Case {
    const char* name;
    const char* host;
    const char* port;
    const char* database;
  } cases[] = {
      {"mydb", "localhost", "", "mydb"},
      {"srv/mydb", "srv", "", "mydb"},
      {"srv:5433/mydb", "srv", "5433", "mydb"},
      {"/mydb", "", "", "mydb"},
      {":5433/mydb", "", "5433", "mydb"},
      {"srv:/mydb", "srv", "", "mydb"},
      {"srv/", "srv", "", ""},
      {"a:b:c/db", "a:b", "c", "db"},
      {"a/b/c", "a/b", "", "c"},
      {"srv:5433", "localhost", "", "srv:5433"},
      {"", "", "", ""},
      {"h1,h2:5432,5433/db", "h1,h2", "5432,5433", "db"},
  };
  for (const auto& c : cases) {
    ServerAddress a = ParseServerName(c.name);
    EXPECT_EQ(a.Host, c.host) << c.name;
    EXPECT_EQ(a.Port, c.port) << c.name;
    EXPECT_EQ(a.Database, c.database) << c.name;
  }
}

TEST(BuildConnectionText, QuotesEveryValueAndSkipsEmptyOnes) {
  struct Case {
    ServerAddress address;
    const char* user;
    const char* password;
    const char* options;
    const char* text;
  } cases[] = {
      {{"localhost", "", "mydb"}, "me", "", "", "host='localhost' user='me' dbname='mydb'"},
      {{"", "", "mydb"}, "", "", "", " dbname='mydb'"},
      {{"", "", ""}, "", "", "", ""},
      {{"h", "5433", "d"},
       "u",
       "a b'c\\d",
       "-c x=1",
       "host='h' port='5433' user='u' password='a b\\'c\\\\d' dbname='d' options='-c x=1'"},
      {{"h", "", "d' host='evil"}, "", "", "", "host='h' dbname='d\\' host=\\'evil'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BuildConnectionText(c.address, c.user, c.password, c.options), c.text);
  }
}

}  // namespace
}  // namespace bwk
