// The driver as dbxsql meets it: the library beside the program, loaded
// through the host kit.
#ifndef BWK_TOOLS_DBXSQL_DRIVER_HOST_H
#define BWK_TOOLS_DBXSQL_DRIVER_HOST_H

#include <string>

#include "dbxpress.h"
#include "hostkit/error_text.h"
#include "hostkit/held.h"

namespace bwk::dbxsql {

using hostkit::ErrorText;
using hostkit::Held;

// The driver library beside this program: <directory of the executable>/libdbexpbwk.so
// (dbexpbwk.dll on Windows), else, in an installed tree, ../lib/libdbexpbwk.so.
// When neither exists, the path beside the program, which the loader's
// error then names.
std::string DefaultDriverPath();

// Loads the library at `path` (kept loaded for the life of the process) and
// asks its export for a driver. On failure returns nothing and says why in
// `error`.
Held<ISQLDriver> LoadDriver(const std::string& path, std::string& error);

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_DRIVER_HOST_H
