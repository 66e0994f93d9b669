// Getting a connected session: to a server the user names, or to a
// throwaway server with the sample database.
#ifndef BWK_TOOLS_DBXSQL_STARTUP_H
#define BWK_TOOLS_DBXSQL_STARTUP_H

#include <string>

#include "dbxpress.h"
#include "tools/dbxsql/driver_host.h"
#include "tools/dbxsql/local_cluster.h"
#include "tools/dbxsql/options.h"
#include "tools/dbxsql/session.h"

namespace bwk::dbxsql {

// Connects to --server as --user. The password comes from a prompt with
// -W, else from PGPASSWORD, else from a prompt when the server asked for one
// and standard input is a terminal. It is never printed.
bool ConnectToServer(ISQLDriver* driver, const Options& options, SessionSettings& settings,
                     Held<ISQLConnection>& connection, std::string& error);

// Starts `cluster` with the pgcluster script, loads the sample database
// into it and connects to that as the cluster's superuser.
bool ConnectToSample(ISQLDriver* driver, const Options& options, LocalCluster& cluster,
                     SessionSettings& settings, Held<ISQLConnection>& connection,
                     std::string& error);

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_STARTUP_H
