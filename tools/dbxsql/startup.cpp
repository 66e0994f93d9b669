#include "tools/dbxsql/startup.h"

#include <cstdlib>
#include <sstream>

#include "hostkit/statement.h"
#include "port/platform.h"
#include "tools/dbxsql/console.h"
#include "tools/dbxsql/password_prompt.h"
#include "tools/dbxsql/sample_database.h"
#include "tools/dbxsql/statement_splitter.h"

#ifndef DBXSQL_PGCLUSTER
#define DBXSQL_PGCLUSTER "pgcluster"
#endif

namespace bwk::dbxsql {
namespace {

// The pgcluster script: in an installed tree ../libexec/dbexpbwk/pgcluster
// from the program, else the one the build names (the source tree's; a
// package build names none, see tools/dbxsql/CMakeLists.txt).
std::string PgclusterPath() {
  const std::string directory = platform::ProgramDirectory();
  if (!directory.empty()) {
    const std::string installed = platform::JoinPath(directory, "../libexec/dbexpbwk/pgcluster");
    if (platform::RegularFileExists(installed)) return installed;
  }
  return DBXSQL_PGCLUSTER;
}

bool Connect(ISQLDriver* driver, const std::string& server, const std::string& user,
             const std::string& password, Held<ISQLConnection>& connection, std::string& error) {
  // Text in the terminal's encoding: the client library reads the
  // environment when it connects; on POSIX systems "auto" has it ask the
  // server for the encoding of the locale's character type
  // (nl_langinfo(CODESET), by the client library's own table of names),
  // unless the user named one.
  UseTerminalEncoding();
  if (driver->getSQLConnection(connection.Out()) != SQL_SUCCESS || !connection) {
    error = "the driver gave no connection";
    return false;
  }
  if (connection->connect(server.c_str(), user.c_str(), password.c_str()) != SQL_SUCCESS) {
    error = ErrorText(connection.get());
    return false;
  }
  return true;
}

bool LoadSample(ISQLConnection* connection, std::string& error) {
  StatementSplitter splitter;
  std::istringstream lines(kSampleDatabaseSql);
  for (std::string line; std::getline(lines, line);) splitter.AddLine(line);
  for (const std::string& statement : splitter.TakeComplete()) {
    hostkit::Executed executed;
    if (!hostkit::ExecuteImmediate(connection, statement, executed, error)) {
      error = "loading the sample database: " + error;
      return false;
    }
  }
  return true;
}

}  // namespace

bool ConnectToServer(ISQLDriver* driver, const Options& options, SessionSettings& settings,
                     Held<ISQLConnection>& connection, std::string& error) {
  settings.serverName = options.server;
  settings.user = options.user;
  const std::string prompt = "Password for user " + settings.user + ": ";
  std::string password;
  // A password of the URI or connection string counts as given, as PGPASSWORD does.
  const char* fromEnvironment =
      options.hasPassword ? options.password.c_str() : std::getenv("PGPASSWORD");
  if (options.promptPassword) {
    if (!ReadPassword(prompt, password)) {
      error = "no terminal to ask for the password";
      return false;
    }
  } else if (fromEnvironment) {
    password = fromEnvironment;
  }
  if (Connect(driver, options.driverServer, settings.user, password, connection, error)) {
    return true;
  }
  const bool mayAsk = !options.promptPassword && !fromEnvironment && StandardInputIsTerminal() &&
                      error.find("password") != std::string::npos;
  if (!mayAsk || !ReadPassword(prompt, password)) return false;
  return Connect(driver, options.driverServer, settings.user, password, connection, error);
}

bool ConnectToSample(ISQLDriver* driver, const Options& options, LocalCluster& cluster,
                     SessionSettings& settings, Held<ISQLConnection>& connection,
                     std::string& error) {
  if (!cluster.Start(PgclusterPath(), options.pgbin, error)) return false;
  settings.user = cluster.Superuser();
  const std::string password = cluster.SuperuserPassword();
  Held<ISQLConnection> admin;
  hostkit::Executed created;
  if (!Connect(driver, cluster.ServerName(cluster.Database()), settings.user, password, admin,
               error) ||
      !hostkit::ExecuteImmediate(admin.get(), std::string("CREATE DATABASE ") + kSampleDatabase,
                                 created, error)) {
    return false;
  }
  created = {};
  admin.reset();
  settings.serverName = cluster.ServerName(kSampleDatabase);
  return Connect(driver, settings.serverName, settings.user, password, connection, error) &&
         LoadSample(connection.get(), error);
}

}  // namespace bwk::dbxsql
