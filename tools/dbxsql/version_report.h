// dbxsql --version: which builds run, as a user reporting a problem needs
// to say: dbxsql's own version, the driver's (read from the library file),
// and, once connected, the client library's and the server's.
#ifndef BWK_TOOLS_DBXSQL_VERSION_REPORT_H
#define BWK_TOOLS_DBXSQL_VERSION_REPORT_H

#include <optional>
#include <string>

#include "dbxpress.h"

namespace bwk::dbxsql {

// The version the build wrote into the driver library at `path` (the text
// after "@(#)dbexpbwk "), or nothing when the file cannot be read or holds
// no such text.
std::optional<std::string> DriverFileVersion(const std::string& path);

// The lines of --version: dbxsql, the driver at `driverPath`, and, when
// `connection` is not null, the client library the driver loaded and the
// server's version().
std::string VersionReport(const std::string& driverPath, ISQLConnection* connection);

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_VERSION_REPORT_H
