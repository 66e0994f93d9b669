// Several servers in one server name: "h1,h2:p1,p2/db" reaches the client
// library as a host list and a port list, which it tries in order, keeping
// the first server that accepts. A host names its primary and its standby
// this way and reaches whichever is up.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/cursor_reader.h"
#include "tests/support/dead_port.h"
#include "tests/support/host.h"
#include "tests/support/test_env.h"

namespace bwk::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// "host,host:port1,port2/db" on the test cluster's host.
std::string TwoServerName(const std::string& firstPort, const std::string& secondPort) {
  const auto& env = Env();
  return env.host + "," + env.host + ":" + firstPort + "," + secondPort + "/" + env.database;
}

struct FailoverCase {
  const char* name;
  bool firstUp;
  bool secondUp;
};

void PrintTo(const FailoverCase& c, std::ostream* out) {
  *out << c.name;
}

class Failover : public ::testing::TestWithParam<FailoverCase> {};

TEST_P(Failover, ConnectsToTheFirstServerThatIsUp) {
  const FailoverCase& c = GetParam();
  DeadPort deadFirst, deadSecond;
  const std::string& live = Env().port;
  const std::string name =
      TwoServerName(c.firstUp ? live : deadFirst.port(), c.secondUp ? live : deadSecond.port());

  auto conn = NewConnection();
  const SQLResult rc = conn->connect(name.c_str(), Env().superuser.c_str(), "");
  if (!c.firstUp && !c.secondUp) {
    ASSERT_EQ(rc, SQL_ERROR) << name;
    const std::string text = ErrorText(conn.get());
    EXPECT_THAT(text, StartsWith("Could not connect to the database server ["));
    EXPECT_THAT(text, HasSubstr(deadFirst.port()));
    EXPECT_THAT(text, HasSubstr(deadSecond.port()));
    return;
  }
  ASSERT_EQ(rc, SQL_SUCCESS) << name << ": " << ErrorText(conn.get());
  EXPECT_EQ(Scalar(conn.get(), "select inet_server_port()::text"), live);
  EXPECT_EQ(Scalar(conn.get(), "select current_database()::text"), Env().database);
}

INSTANTIATE_TEST_SUITE_P(ServerLists, Failover,
                         ::testing::Values(FailoverCase{"FirstDown", false, true},
                                           FailoverCase{"SecondDown", true, false},
                                           FailoverCase{"BothDown", false, false}),
                         [](const ::testing::TestParamInfo<FailoverCase>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace bwk::test
