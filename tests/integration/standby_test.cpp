// A primary and its streaming standby, as production runs them: a server
// name naming both reaches the one that accepts writes when the host asks for
// it; a write on the standby fails with the server's own read-only text; the
// standby promoted while a host works leaves the statement in flight failed,
// nothing reported committed that was not, and a connect on the same
// connection object reaching the new primary with nothing kept of the old
// server; a primary that stops answering (its processes stopped, not killed)
// holds a connect no longer than its timeout, and a call waiting on it no
// longer than the driver's server check; pgpool-II in front of both
// serves reads, writes and transactions. The suite shares one primary, one
// standby and one pgpool; the promotion makes a pair of its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/cursor_reader.h"
#include "tests/support/host.h"
#include "tests/support/host_parameters.h"
#include "tests/support/linux_shell.h"
#include "tests/support/own_cluster.h"
#include "tests/support/test_platform.h"

namespace bwk::test {
namespace {

using ::testing::HasSubstr;
using Clock = std::chrono::steady_clock;

// Runs a statement through a fresh command: the code and the error text.
std::pair<SQLResult, std::string> TryExecute(ISQLConnection* conn, const std::string& sql) {
  Held<ISQLCommand> command;
  if (conn->getSQLCommand(command.Out()) != SQL_SUCCESS) return {SQL_ERROR, ErrorText(conn)};
  Held<ISQLCursor> cursor;
  SQLResult rc = command->executeImmediate(sql.c_str(), cursor.Out());
  return {rc, rc == SQL_SUCCESS ? "" : ErrorText(command.get())};
}

// A client library environment variable set for the life of the object.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    SetEnvironment(name, value);
  }
  ~ScopedVariable() { UnsetEnvironment(name_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
};

// "host,host:port1,port2/db" for two clusters of this machine.
std::string BothServers(const OwnCluster& first, const OwnCluster& second) {
  return first.Setting("BWK_PGHOST") + "," + second.Setting("BWK_PGHOST") + ":" + first.Port() +
         "," + second.Port() + "/" + first.Setting("BWK_PGDATABASE");
}

SQLResult ConnectTo(ISQLConnection* conn, const OwnCluster& cluster, const std::string& name) {
  return conn->connect(name.c_str(), cluster.Setting("BWK_PGSUPERUSER").c_str(),
                       cluster.Setting("BWK_PGSUPERPASSWORD").c_str());
}

// Waits until the standby has replayed everything the primary wrote so far.
void WaitForReplay(const OwnCluster& primary, const OwnCluster& standby) {
  const std::string lsn = primary.SideValue("select pg_current_wal_lsn()::text");
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (standby.SideValue("select pg_last_wal_replay_lsn() >= '" + lsn + "'::pg_lsn") != "t") {
    ASSERT_LT(Clock::now(), deadline) << "the standby did not replay " << lsn;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// How often a cluster's log shows the driver reading the type catalogue.
int CatalogueReads(const OwnCluster& cluster) {
  std::ifstream log(cluster.Setting("BWK_PGLOG"));
  int count = 0;
  for (std::string line; std::getline(log, line);)
    count += line.find("pg_catalog.pg_type t order by t.oid;") != std::string::npos;
  return count;
}

// The suite's servers start on first use: under ctest each test runs in a
// process of its own and makes only what it needs.
class Standby : public ::testing::Test {
 protected:
  static void TearDownTestSuite() {
    pgpool_.reset();
    standby_.reset();
    primary_.reset();
  }
  void SetUp() override {
    if (!LinuxShellAvailable()) GTEST_SKIP() << "no Linux shell here to run a cluster on";
  }

  static void StartPrimary() {
    if (primary_) return;
    primary_ = std::make_unique<OwnCluster>();
    primary_->SideValue("create table kept (a int primary key, b text)");
    primary_->SideValue("insert into kept values (100, 'seed')");
  }
  // Starts the primary and its standby; true when no standby of this server
  // release can be made here.
  static bool NoStandby() {
    StartPrimary();
    if (!standby_ && !unsupported_) {
      try {
        standby_ = std::make_unique<OwnCluster>(OwnCluster::StandbyOf(*primary_));
      } catch (const ClusterUnsupported&) {
        unsupported_ = true;
        return true;
      }
      WaitForReplay(*primary_, *standby_);
    }
    return unsupported_;
  }

  // pgpool-II, started by the first test that needs it.
  static const OwnCluster& Pgpool() {
    if (!pgpool_)
      pgpool_ = std::make_unique<OwnCluster>(OwnCluster::PgpoolOf(*primary_, *standby_));
    return *pgpool_;
  }

  static std::unique_ptr<OwnCluster> primary_;
  static std::unique_ptr<OwnCluster> standby_;
  static std::unique_ptr<OwnCluster> pgpool_;
  static bool unsupported_;
};

std::unique_ptr<OwnCluster> Standby::primary_;
std::unique_ptr<OwnCluster> Standby::standby_;
std::unique_ptr<OwnCluster> Standby::pgpool_;
bool Standby::unsupported_ = false;

// The standby first in the list: the client library keeps it unless the
// host asks for a server that accepts writes, in the server name's keyword
// part or in the client library's environment.
TEST_F(Standby, ServerNameWithBothHostsReachesThePrimaryWhenAskedForWrites) {
  if (NoStandby()) GTEST_SKIP() << "no pg_basebackup here copies this server release";
  struct Case {
    const char* attrs;     // target_session_attrs, or none
    bool fromEnvironment;  // PGTARGETSESSIONATTRS rather than the server name
    bool primary;
  } cases[] = {{nullptr, false, false},
               {"any", false, false},
               {"read-write", false, true},
               {"read-write", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.attrs ? c.attrs : "(not set)") +
                 (c.fromEnvironment ? " in the environment" : ""));
    std::string name = BothServers(*standby_, *primary_);
    std::optional<ScopedVariable> attrs;
    if (c.attrs && c.fromEnvironment) attrs.emplace("PGTARGETSESSIONATTRS", c.attrs);
    if (c.attrs && !c.fromEnvironment) name += std::string("?target_session_attrs=") + c.attrs;
    auto conn = NewConnection();
    ASSERT_EQ(ConnectTo(conn.get(), *primary_, name), SQL_SUCCESS) << ErrorText(conn.get());
    EXPECT_EQ(Scalar(conn.get(), "select current_setting('port')"),
              (c.primary ? primary_ : standby_)->Port());
    EXPECT_EQ(Scalar(conn.get(), "select pg_is_in_recovery()::text"), c.primary ? "false" : "true");
    if (c.primary) {
      EXPECT_EQ(TryExecute(conn.get(), "update kept set b = 'seed' where a = 100").first,
                SQL_SUCCESS);
    }
  }
}

TEST_F(Standby, WriteOnTheStandbyFailsWithTheServersReadOnlyText) {
  if (NoStandby()) GTEST_SKIP() << "no pg_basebackup here copies this server release";
  auto conn = standby_->Connect();
  struct Case {
    const char* sql;
    const char* text;
  } cases[] = {
      {"insert into kept values (1, 'no')", "cannot execute INSERT in a read-only transaction"},
      {"update kept set b = 'no'", "cannot execute UPDATE in a read-only transaction"},
      {"create table elsewhere (a int)", "cannot execute CREATE TABLE in a read-only transaction"},
      {"delete from kept", "cannot execute DELETE in a read-only transaction"},
      {"truncate kept", "cannot execute TRUNCATE TABLE in a read-only transaction"},
  };
  for (bool inTransaction : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.sql) + (inTransaction ? " in a transaction" : ""));
      if (inTransaction) {
        ASSERT_EQ(conn->beginTransaction(1), SQL_SUCCESS) << ErrorText(conn.get());
      }
      const auto [rc, text] = TryExecute(conn.get(), c.sql);
      EXPECT_EQ(rc, SQL_ERROR);
      EXPECT_THAT(text, HasSubstr(c.text));
      if (inTransaction) {
        EXPECT_NE(conn->commit(1), SQL_SUCCESS) << "a failed transaction reported committed";
      }
      EXPECT_EQ(Scalar(conn.get(), "select 'still here'"), "still here");
    }
  }
  EXPECT_EQ(Scalar(conn.get(), "select count(*) from kept where b = 'no'"), "0");
}

// The column facts of a table and the type catalogue come from the server
// the connection reached; after a connect to another server the driver asks
// that one again.
TEST_F(Standby, PromotionFailsTheStatementInFlightAndConnectReachesTheNewPrimary) {
  OwnCluster oldPrimary;
  std::optional<OwnCluster> standby;
  try {
    standby.emplace(OwnCluster::StandbyOf(oldPrimary));
  } catch (const ClusterUnsupported&) {
    GTEST_SKIP() << "no pg_basebackup here copies this server release";
  }
  OwnCluster& promoted = *standby;
  const std::string both = BothServers(oldPrimary, promoted) + "?target_session_attrs=read-write";

  auto conn = NewConnection();
  ASSERT_EQ(ConnectTo(conn.get(), oldPrimary, both), SQL_SUCCESS) << ErrorText(conn.get());
  ASSERT_EQ(Scalar(conn.get(), "select current_setting('port')"), oldPrimary.Port());
  Execute(conn.get(), "create table work (a int, b text)");
  Execute(conn.get(), "insert into work values (1, 'committed')");
  // The cursor's column facts come from the cache: b may hold a null.
  {
    auto cursor = Query(conn.get(), "select a, b from work");
    std::int32_t nullable = 0;
    ASSERT_EQ(cursor->isNullable(2, &nullable), SQL_SUCCESS);
    ASSERT_EQ(nullable, -1);
  }
  WaitForReplay(oldPrimary, promoted);

  // A transaction under way, then a statement in flight when the primary
  // goes and the standby takes over.
  ASSERT_EQ(conn->beginTransaction(1), SQL_SUCCESS) << ErrorText(conn.get());
  Execute(conn.get(), "insert into work values (2, 'never committed')");
  std::thread failover([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    try {
      oldPrimary.Ctl("-m immediate stop");
      promoted.Promote();
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  });
  const auto [rc, text] = TryExecute(conn.get(), "select pg_sleep(30)");
  failover.join();
  EXPECT_EQ(rc, SQL_ERROR);
  EXPECT_THAT(text, kLostReason);
  EXPECT_NE(conn->commit(1), SQL_SUCCESS) << "a commit on a lost connection reported done";
  EXPECT_THAT(ErrorText(conn.get()), kLostReason);

  // On the new primary, from the side: b no longer takes nulls. The old
  // server never saw this.
  promoted.SideValue("alter table work alter b set not null");
  const int catalogueReads = CatalogueReads(promoted);

  ASSERT_EQ(ConnectTo(conn.get(), oldPrimary, both), SQL_SUCCESS) << ErrorText(conn.get());
  EXPECT_EQ(Scalar(conn.get(), "select current_setting('port')"), promoted.Port());
  EXPECT_EQ(Scalar(conn.get(), "select pg_is_in_recovery()::text"), "false");
  EXPECT_EQ(Scalar(conn.get(), "select string_agg(b, ',' order by a) from work"), "committed");
  {
    auto cursor = Query(conn.get(), "select a, b from work");
    std::int32_t nullable = -1;
    ASSERT_EQ(cursor->isNullable(2, &nullable), SQL_SUCCESS);
    EXPECT_EQ(nullable, 0) << "the column facts of the old server were kept";
  }
  EXPECT_GT(CatalogueReads(promoted), catalogueReads)
      << "the type catalogue of the old server was kept";
  EXPECT_EQ(TryExecute(conn.get(), "insert into work values (3, 'after')").first, SQL_SUCCESS);
  EXPECT_EQ(promoted.SideValue("select count(*) from work"), "2");
}

// SIGCONT for a stopped server, however the test ends.
class Stopped {
 public:
  explicit Stopped(const OwnCluster& cluster) : cluster_(cluster) { cluster_.Signal("STOP"); }
  ~Stopped() { cluster_.Signal("CONT"); }
  Stopped(const Stopped&) = delete;
  Stopped& operator=(const Stopped&) = delete;

 private:
  const OwnCluster& cluster_;
};

// Whether this machine lets the test drop packets with nftables.
bool CanDropPackets() {
  return RunLinuxShell("nft add table inet bwk_probe && nft delete table inet bwk_probe",
                       std::chrono::seconds(30)) == 0;
}

// A machine that went away: the server's processes stopped and every packet
// to or from its port dropped (an nftables table of the test's own), so that
// nothing answers, not even the system.
class Unreachable {
 public:
  explicit Unreachable(const OwnCluster& cluster)
      : cluster_(cluster), table_("bwk_unreachable_" + cluster.Port()) {
    const std::string inet = "nft add rule inet " + table_ + " input tcp ";
    RunOrThrow("nft add table inet " + table_ + " && nft add chain inet " + table_ +
                   " input '{ type filter hook input priority 0; }' && " + inet + "sport " +
                   cluster.Port() + " drop && " + inet + "dport " + cluster.Port() + " drop",
               std::chrono::seconds(30));
    cluster_.Signal("STOP");
  }
  ~Unreachable() {
    RunLinuxShell("nft delete table inet " + table_, std::chrono::seconds(30));
    cluster_.Signal("CONT");
  }
  Unreachable(const Unreachable&) = delete;
  Unreachable& operator=(const Unreachable&) = delete;

 private:
  const OwnCluster& cluster_;
  std::string table_;
};

// Runs `call`, which waits on the server, while from half a second in an
// `Outage` (Stopped or Unreachable) holds `cluster`: the outage ends when the
// call returns, or after 20 seconds whatever happens, so that a wait without
// a bound fails the test instead of hanging it. The time the call took.
template <class Outage, class Call>
Clock::duration DuringOutage(const OwnCluster& cluster, Call&& call) {
  std::atomic<bool> done{false};
  std::thread outage([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    try {
      Outage held(cluster);
      const auto until = Clock::now() + std::chrono::seconds(20);
      while (!done && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  });
  const auto start = Clock::now();
  call();
  const auto waited = Clock::now() - start;
  done = true;
  outage.join();
  return waited;
}

// The keepalive keywords bound the wait for a statement whose server went
// away. A service file makes them small here (about 4 seconds in all); the
// driver's defaults give about two minutes.
TEST_F(Standby, StatementInFlightToAServerThatWentAwayFailsWithinTheKeepaliveBound) {
  if (!CanDropPackets()) GTEST_SKIP() << "nft cannot drop packets on this machine";
  StartPrimary();
  ScratchDirectory dir("bwkservice");
  {
    std::ofstream service(dir.LocalPath() + "/pg_service.conf");
    service << "[bwk_short]\nkeepalives_idle=1\nkeepalives_interval=1\nkeepalives_count=2\n"
               "tcp_user_timeout=3000\n";
  }
  ScopedVariable file("PGSERVICEFILE", dir.LocalPath() + "/pg_service.conf");
  ScopedVariable service("PGSERVICE", "bwk_short");
  auto conn = primary_->Connect();
  std::pair<SQLResult, std::string> outcome;
  const auto waited = DuringOutage<Unreachable>(
      *primary_, [&] { outcome = TryExecute(conn.get(), "select pg_sleep(30)"); });
  const auto& [rc, text] = outcome;
  EXPECT_EQ(rc, SQL_ERROR);
  EXPECT_THAT(text, HasSubstr("could not receive data from server: Connection timed out"));
  EXPECT_LT(waited, std::chrono::seconds(12));
  EXPECT_EQ(Scalar(primary_->Connect().get(), "select 'back'"), "back");
}

// A server whose processes stopped while its machine runs on acknowledges
// every packet, so no keepalive ends a wait on it: the driver's server check
// does. With server_check_interval=2 and a connect timeout of 2 seconds, a
// call waiting on the stopped server ends after about 4 seconds with the
// driver's text, whether it is a statement or the next row of a stream; a
// busy server that answers the checks keeps its long statement running; and
// once the server goes on, the same connection object connects again.
TEST_F(Standby, CallWaitingOnAStoppedServerEndsByTheServerCheck) {
  StartPrimary();
  ScopedVariable timeout("PGCONNECT_TIMEOUT", "2");
  const std::string name = primary_->ServerName() + "?server_check_interval=2";
  auto conn = NewConnection();
  ASSERT_EQ(ConnectTo(conn.get(), *primary_, name), SQL_SUCCESS) << ErrorText(conn.get());
  EXPECT_EQ(TryExecute(conn.get(), "select pg_sleep(5)").first, SQL_SUCCESS)
      << "a busy server that answers the checks was cut off";

  struct Case {
    const char* name;
    bool streamed;
  } cases[] = {{"a statement", false}, {"the next row of a stream", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(ConnectTo(conn.get(), *primary_, name), SQL_SUCCESS) << ErrorText(conn.get());
    Held<ISQLCommand> command;
    ASSERT_EQ(conn->getSQLCommand(command.Out()), SQL_SUCCESS);
    Held<ISQLCursor> cursor;
    if (c.streamed) {
      // Rows as they arrive; the server sends the first 99 (enough to
      // leave its output buffer) before it sleeps on the last.
      ASSERT_EQ(command->SetOption(commFetchChunkRows, 1), SQL_SUCCESS);
      ASSERT_EQ(command->executeImmediate("select g, repeat('x', 1000), case when g = 100 then "
                                          "pg_sleep(30) end from generate_series(1, 100) g",
                                          cursor.Out()),
                SQL_SUCCESS)
          << ErrorText(command.get());
      ASSERT_EQ(cursor->next(), SQL_SUCCESS) << ErrorText(cursor.get());
    }
    SQLResult rc;
    std::string text;
    const auto waited = DuringOutage<Stopped>(*primary_, [&] {
      if (c.streamed) {
        while ((rc = cursor->next()) == SQL_SUCCESS) {
        }
        text = ErrorText(cursor.get());
      } else {
        rc = command->executeImmediate("select pg_sleep(30)", cursor.Out());
        text = ErrorText(command.get());
      }
    });
    EXPECT_EQ(rc, SQL_ERROR);
    EXPECT_THAT(text, HasSubstr("The server stopped answering"));
    EXPECT_GT(waited, std::chrono::seconds(2));
    EXPECT_LT(waited, std::chrono::seconds(10));
  }
  ASSERT_EQ(ConnectTo(conn.get(), *primary_, name), SQL_SUCCESS) << ErrorText(conn.get());
  EXPECT_EQ(Scalar(conn.get(), "select 'back'"), "back");
}

// PGCONNECT_TIMEOUT keeps the bound short here; the driver's own default (10
// seconds) applies when the host sets none, and a host's setting overrides
// it. With the primary first in a list, the connect goes on to the standby
// once the primary's time is up.
TEST_F(Standby, StoppedPrimaryFailsAConnectWithinItsTimeout) {
  StartPrimary();
  ScopedVariable timeout("PGCONNECT_TIMEOUT", "2");
  struct Case {
    const char* name;
    bool list;
  } cases[] = {{"the primary alone", false}, {"the primary, then the standby", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.list && NoStandby()) continue;  // no standby of this server release here
    auto conn = NewConnection();
    const auto start = Clock::now();
    SQLResult rc;
    {
      Stopped stopped(*primary_);
      rc = ConnectTo(conn.get(), *primary_,
                     c.list ? BothServers(*primary_, *standby_) : primary_->ServerName());
    }
    const auto waited = Clock::now() - start;
    EXPECT_LT(waited, std::chrono::seconds(8));
    if (c.list) {
      ASSERT_EQ(rc, SQL_SUCCESS) << ErrorText(conn.get());
      EXPECT_EQ(Scalar(conn.get(), "select current_setting('port')"), standby_->Port());
    } else {
      EXPECT_EQ(rc, SQL_ERROR);
      EXPECT_THAT(ErrorText(conn.get()), HasSubstr("timeout expired"));
    }
  }
  // Going on again, the primary takes connections at once.
  EXPECT_EQ(Scalar(primary_->Connect().get(), "select 'back'"), "back");
}

// Seconds until the next keepalive probe of this machine's TCP socket whose
// local port is PORT, as ss shows it ("timer:(keepalive,1min,0)",
// "timer:(keepalive,4.664ms,0)" for 4.664 seconds); -1 when it shows none.
double KeepaliveTimer(const std::string& port) {
  ScratchDirectory dir("bwkss");
  const std::string out = dir.ShellPath() + "/ss";
  RunOrThrow("ss -tnoH state established '( sport = :" + port + " )' >" + ShellQuoted(out),
             std::chrono::seconds(30));
  std::ifstream in(dir.LocalPath() + "/ss");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::smatch m;
  if (!std::regex_search(text, m,
                         std::regex(R"(keepalive,(?:(\d+)min)?(?:(\d+)(?:sec|\.))?(?:(\d+)ms)?,)")))
    return -1;
  auto number = [&m](int i) { return m[i].matched ? std::stod(m[i].str()) : 0.0; };
  return number(1) * 60 + number(2) + number(3) / 1000;
}

// The driver turns keepalives on with a first probe after 60 idle seconds
// (the system's default is two hours); a user's service file overrides it,
// as the environment or a host's own keywords would.
TEST_F(Standby, KeepalivesOfTheDriversDefaultsOrTheUsersReachTheSocket) {
  StartPrimary();
  ScratchDirectory dir("bwkservice");
  {
    std::ofstream service(dir.LocalPath() + "/pg_service.conf");
    service << "[bwk_keepalive]\nkeepalives_idle=20\n";
  }
  struct Case {
    const char* name;
    bool service;
    double low, high;
  } cases[] = {{"the driver's defaults", false, 30, 60}, {"a service file", true, 10, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<ScopedVariable> file, service;
    if (c.service) {
      file.emplace("PGSERVICEFILE", dir.LocalPath() + "/pg_service.conf");
      service.emplace("PGSERVICE", "bwk_keepalive");
    }
    auto conn = primary_->Connect();
    const double timer = KeepaliveTimer(Scalar(conn.get(), "select inet_client_port()::text"));
    EXPECT_GT(timer, c.low);
    EXPECT_LE(timer, c.high);
  }
}

// Reads go to the standby (pgpool's load balancing, weight 0 for the
// primary) until the session writes; from then on everything goes to the
// primary, so the session reads its own writes.
TEST_F(Standby, PgpoolConnectsReadsWritesAndRunsTransactions) {
  if (NoStandby()) GTEST_SKIP() << "no pg_basebackup here copies this server release";
  const OwnCluster& pool = Pgpool();
  auto conn = pool.Connect();
  EXPECT_EQ(Scalar(conn.get(), "select current_setting('port')"), standby_->Port());
  EXPECT_EQ(Scalar(conn.get(), "select b from kept where a = 100"), "seed");

  Execute(conn.get(), "create table pooled (a int, b text)");
  {
    Held<ISQLCommand> command;
    ASSERT_EQ(conn->getSQLCommand(command.Out()), SQL_SUCCESS);
    ASSERT_EQ(command->prepare("insert into pooled values (?, ?)", 2), SQL_SUCCESS);
    SetParameters(command.get(), {HostParameter::Int32(1), HostParameter::Text("one")});
    Held<ISQLCursor> none;
    ASSERT_EQ(command->execute(none.Out()), SQL_SUCCESS) << ErrorText(command.get());
  }
  EXPECT_EQ(Scalar(conn.get(), "select current_setting('port')"), primary_->Port());
  EXPECT_EQ(Scalar(conn.get(), "select string_agg(b, ',') from pooled"), "one");

  ASSERT_EQ(conn->beginTransaction(1), SQL_SUCCESS) << ErrorText(conn.get());
  Execute(conn.get(), "insert into pooled values (2, 'rolled back')");
  EXPECT_EQ(Scalar(conn.get(), "select count(*) from pooled"), "2");
  ASSERT_EQ(conn->rollback(1), SQL_SUCCESS) << ErrorText(conn.get());
  ASSERT_EQ(conn->beginTransaction(1), SQL_SUCCESS) << ErrorText(conn.get());
  Execute(conn.get(), "insert into pooled values (3, 'three')");
  ASSERT_EQ(conn->commit(1), SQL_SUCCESS) << ErrorText(conn.get());
  EXPECT_EQ(ReadAll(Query(conn.get(), "select a, b from pooled order by a").get()),
            (std::vector<std::vector<std::string>>{{"1", "one"}, {"3", "three"}}));
  EXPECT_EQ(primary_->SideValue("select string_agg(a::text, ',' order by a) from pooled"), "1,3");
}

}  // namespace
}  // namespace bwk::test
