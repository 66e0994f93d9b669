/*
 * Starts a server of a test's own by running a script in a fresh scratch directory, then reads the
 * settings the script left in that directory's env file. The default constructor and both
 * factories end in the private constructor, so a finished object has run its start command with
 * success and loaded settings_. Promote, Signal and the destructor go back to the same script with
 * the same directory, while Connect, Ctl and SideValue work from the settings. The scratch
 * directory has to outlive the stop command.
 */
#include "tests/support/own_cluster.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace bwk::test {
namespace {

namespace fs = std::filesystem;

// The scripts of tools/, as the shell names them (the sources are on the
// Linux side for both builds).
std::string ToolScript(const std::string& name) {
  // Cuts the source path back to the root: "/src/tests/support/own_cluster.cpp" with "pgcluster"
  // gives "/src/tools/pgcluster". The compiler must be given a path with a directory in front of
  // tests/.
  const std::string file = __FILE__;
  return file.substr(0, file.rfind("/tests/support/")) + "/tools/" + name;
}

}  // namespace

void RunOrThrow(const std::string& command, std::chrono::seconds timeout) {
  if (const int status = RunLinuxShell(command, timeout); status != 0)
    throw std::runtime_error("failed (" + std::to_string(status) + "): " + command);
}

OwnCluster::OwnCluster(const std::string& prefix, const std::string& script,
                       const std::string& command, const std::string& arguments)
    : script_(ToolScript(script)), dir_(std::make_unique<ScratchDirectory>(prefix)) {
  const std::string start = Script(command) + arguments + " >/dev/null";
  if (const int status = RunLinuxShell(start, std::chrono::seconds(240)); status != 0) {
    // The destructor doesn't run when this constructor throws, so whatever a half-finished start
    // left behind is stopped here. The status of the stop is ignored, which keeps the start's own
    // status for the exception.
    RunLinuxShell(Script("stop") + " >/dev/null", std::chrono::seconds(60));
    // Status 3 has a type of its own, so a test can tell a machine that can't make this cluster
    // from a start that failed.
    if (status == 3) throw ClusterUnsupported(start);
    throw std::runtime_error("failed (" + std::to_string(status) + "): " + start);
  }
  std::ifstream env(fs::path(dir_->LocalPath()) / "env");
  for (std::string line; std::getline(env, line);) {
    // For BWK_PGPORT='5433' the mark is at 10 and the length 17, so the value is the 4 characters
    // from 12 on; the 3 taken off are the equals sign and both quotes.
    auto eq = line.find("='");
    if (eq != std::string::npos)
      settings_[line.substr(0, eq)] = line.substr(eq + 2, line.size() - eq - 3);
  }
}

OwnCluster::OwnCluster() : OwnCluster("bwkown", "pgcluster", "start", "") {}

OwnCluster OwnCluster::StandbyOf(const OwnCluster& primary) {
  // Script() ends with the directory, so further arguments bring their own leading space.
  return OwnCluster("bwkstandby", "pgcluster", "standby",
                    " " + ShellQuoted(primary.dir_->ShellPath()));
}

OwnCluster OwnCluster::PgpoolOf(const OwnCluster& primary, const OwnCluster& standby) {
  return OwnCluster(
      "bwkpool", "pgpoolcluster", "start",
      " " + ShellQuoted(primary.dir_->ShellPath()) + " " + ShellQuoted(standby.dir_->ShellPath()));
}

OwnCluster::~OwnCluster() {
  // A moved-from object has no directory and must not stop the server it gave away. The body runs
  // before the members are destroyed, so the directory is still there for the script.
  if (dir_) RunLinuxShell(Script("stop") + " >/dev/null", std::chrono::seconds(60));
}

std::string OwnCluster::Script(const std::string& command) const {
  return ShellQuoted(script_) + " " + command + " " + ShellQuoted(dir_->ShellPath());
}

std::string OwnCluster::ServerName() const {
  return Setting("BWK_PGHOST") + ":" + Port() + "/" + Setting("BWK_PGDATABASE");
}

Held<ISQLConnection> OwnCluster::Connect() const {
  auto conn = NewConnection();
  Connect(conn.get());
  return conn;
}

void OwnCluster::Connect(ISQLConnection* conn) const {
  SQLResult rc = conn->connect(ServerName().c_str(), Setting("BWK_PGSUPERUSER").c_str(),
                               Setting("BWK_PGSUPERPASSWORD").c_str());
  if (rc != SQL_SUCCESS) throw std::runtime_error("connect: " + ErrorText(conn));
}

void OwnCluster::Ctl(const std::string& arguments) const {
  // pg_ctl refuses to run as root, so root switches to the bwktest account; $owner stays unquoted
  // to split into words, or vanish when empty. The shell's 90 seconds outlast pg_ctl's own 60, so
  // pg_ctl reports its timeout itself.
  RunOrThrow("owner=; [ \"$(id -u)\" -ne 0 ] || owner='runuser -u bwktest --'; cd / && $owner " +
                 ShellQuoted(Setting("BWK_PGBIN") + "/pg_ctl") + " -D " +
                 ShellQuoted(Setting("BWK_PGDATA")) + " -l " + ShellQuoted(Setting("BWK_PGLOG")) +
                 " -w -t 60 " + arguments + " >/dev/null",
             std::chrono::seconds(90));
}

void OwnCluster::Promote() const {
  RunOrThrow(Script("promote"), std::chrono::seconds(90));
}

void OwnCluster::Signal(const std::string& signal) const {
  RunOrThrow(Script("signal") + " " + signal, std::chrono::seconds(30));
}

std::string OwnCluster::SideValue(const std::string& sql) const {
  // target_session_attrs=any accepts a standby too, and overrides a PGTARGETSESSIONATTRS in the
  // environment.
  std::string info =
      "host=" + Setting("BWK_PGHOST") + " port=" + Port() + " dbname=" + Setting("BWK_PGDATABASE") +
      " user=" + Setting("BWK_PGSUPERUSER") + " password=" + Setting("BWK_PGSUPERPASSWORD") +
      " connect_timeout=10 target_session_attrs=any";
  PGconn* conn = PQconnectdb(info.c_str());
  // On a failed connection PQexec gives a null result, which PQresultStatus reports as a fatal
  // error, so the value becomes "". An SQL null also reads as "".
  PGresult* result = PQexec(conn, sql.c_str());
  std::string value = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0
                          ? PQgetvalue(result, 0, 0)
                          : "";
  PQclear(result);
  PQfinish(conn);
  return value;
}

void OwnCluster::Terminate(const std::string& pid) const {
  // A boolean arrives as the text "t" or "f". A failed expectation is recorded, but the test goes
  // on.
  EXPECT_EQ(SideValue("select pg_terminate_backend(" + pid + ")"), "t") << pid;
}

}  // namespace bwk::test
