// A throwaway PostgreSQL server for the session (POSIX systems only), made
// by the pgcluster script: started on a free loopback port (under an
// unprivileged account when run as root) and removed when dbxsql ends,
// however it ends.
//
// Starting and removal are the job of a guardian process. It runs the
// script's start and reports the outcome, then waits for a pipe from dbxsql
// to close, which happens when dbxsql exits normally, is killed by a signal
// or crashes, and then stops the server and deletes its files. When dbxsql
// goes while the start still runs, the guardian interrupts the start and
// waits for it before the stop, so that nothing the start makes afterwards
// escapes. The guardian and the start have process groups of their own, so
// a Ctrl-C at the terminal ends dbxsql and leaves the clean-up to them.
#ifndef BWK_TOOLS_DBXSQL_LOCAL_CLUSTER_H
#define BWK_TOOLS_DBXSQL_LOCAL_CLUSTER_H

#include <sys/types.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace bwk::dbxsql {

// The KEY='value' lines of the script's env file.
std::map<std::string, std::string> ParseEnvFile(std::string_view text);

// Why a system without throwaway servers wants a server named.
inline constexpr const char* kNotOfferedText =
    "name a server (--server HOST:PORT/DATABASE, -h HOST -d DATABASE, a postgresql:// URI, or "
    "PGHOST and PGDATABASE): on Windows dbxsql starts no throwaway server";

class LocalCluster {
 public:
  // Whether this system can start one (POSIX systems; not Windows, whose
  // half only refuses).
  static bool Offered();

  LocalCluster() = default;
  LocalCluster(const LocalCluster&) = delete;
  LocalCluster& operator=(const LocalCluster&) = delete;
  ~LocalCluster() { Stop(); }

  // Runs `script start DIR [pgbin]`. False with the reason in `error`.
  bool Start(const std::string& script, const std::string& pgbin, std::string& error);

  // Stops the server and waits until its files are gone. Safe to repeat.
  void Stop();

  // "host:port/database" of the running server.
  std::string ServerName(const std::string& database) const;
  // The superuser the script made, and its password.
  std::string Superuser() const { return Setting("BWK_PGSUPERUSER"); }
  std::string SuperuserPassword() const { return Setting("BWK_PGSUPERPASSWORD"); }
  // The database the script made.
  std::string Database() const { return Setting("BWK_PGDATABASE"); }

 private:
  std::string Setting(const std::string& key) const;
  // Forks the guardian, which runs `start`, and waits for its report.
  bool StartGuardian(const std::vector<std::string>& start, const std::string& script,
                     std::string& error);

  std::string dir_;
  std::map<std::string, std::string> env_;
  int guardPipe_ = -1;
  pid_t guardian_ = -1;
};

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_LOCAL_CLUSTER_H
