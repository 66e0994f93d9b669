// A throwaway server of a test's own: a cluster of tools/pgcluster (a primary,
// or a streaming standby of another), or a pgpool-II of tools/pgpoolcluster in
// front of a primary and a standby. Each is started in a scratch directory
// through the Linux shell (tests/support/linux_shell.h), so the Windows build
// reaches it under Wine too, and removed with everything it made when the
// object goes.
#ifndef BWK_TESTS_SUPPORT_OWN_CLUSTER_H
#define BWK_TESTS_SUPPORT_OWN_CLUSTER_H

#include <gmock/gmock.h>

#include <chrono>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "tests/support/host.h"
#include "tests/support/linux_shell.h"

namespace bwk::test {

// The driver's text when the connection broke under a statement: the client
// library says why, in one of these words.
inline const auto kLostReason = ::testing::AnyOf(
    ::testing::HasSubstr("terminating connection"),
    ::testing::HasSubstr("server closed the connection"),
    ::testing::HasSubstr("no connection to the server"),
    ::testing::HasSubstr("connection to server"), ::testing::HasSubstr("SSL SYSCALL"));

// Runs COMMAND in the Linux shell; throws std::runtime_error when it fails.
void RunOrThrow(const std::string& command, std::chrono::seconds timeout);

// The scripts' refusal of what this machine cannot make (a standby of a
// server release that no pg_basebackup here can copy).
struct ClusterUnsupported : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class OwnCluster {
 public:
  // A primary of its own.
  OwnCluster();
  // A streaming standby of PRIMARY; throws ClusterUnsupported when none can
  // be made here.
  static OwnCluster StandbyOf(const OwnCluster& primary);
  // A pgpool-II in front of PRIMARY and STANDBY (settings as a cluster's,
  // with pgpool's log as BWK_PGLOG).
  static OwnCluster PgpoolOf(const OwnCluster& primary, const OwnCluster& standby);

  ~OwnCluster();
  OwnCluster(OwnCluster&& other) noexcept = default;
  OwnCluster(const OwnCluster&) = delete;
  OwnCluster& operator=(const OwnCluster&) = delete;
  OwnCluster& operator=(OwnCluster&&) = delete;

  std::string Setting(const std::string& key) const { return settings_.at(key); }
  std::string Port() const { return Setting("BWK_PGPORT"); }
  // "host:port/database".
  std::string ServerName() const;
  // A connection as the superuser, with its password; throws when it fails.
  Held<ISQLConnection> Connect() const;
  void Connect(ISQLConnection* conn) const;

  // pg_ctl as the account that owns the cluster, waiting at most a minute.
  void Ctl(const std::string& arguments) const;
  // Promotes a standby and waits until it accepts writes.
  void Promote() const;
  // Sends SIGNAL (STOP, CONT) to the server and every process it forked.
  void Signal(const std::string& signal) const;

  // Runs one statement past the driver, as the superuser; "" or the value of
  // row 0, column 0.
  std::string SideValue(const std::string& sql) const;
  void Terminate(const std::string& pid) const;

 private:
  // Runs "SCRIPT COMMAND DIR ARGUMENTS" in a new scratch directory DIR.
  OwnCluster(const std::string& prefix, const std::string& script, const std::string& command,
             const std::string& arguments);
  std::string Script(const std::string& command) const;

  std::string script_;
  std::unique_ptr<ScratchDirectory> dir_;
  std::map<std::string, std::string> settings_;
};

}  // namespace bwk::test

#endif  // BWK_TESTS_SUPPORT_OWN_CLUSTER_H
