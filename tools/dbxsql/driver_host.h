// The driver as a host application meets it: a library loaded by file name
// at run time, one exported function, and reference-counted interface
// objects whose failures leave a text behind.
#ifndef BWK_TOOLS_DBXSQL_DRIVER_HOST_H
#define BWK_TOOLS_DBXSQL_DRIVER_HOST_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dbx_held.h"
#include "dbxpress.h"

namespace bwk::dbxsql {

// Option numbers of the connection, as the interface publishes them.
inline constexpr std::int32_t kConnIsolationLevel = 6;
inline constexpr std::int32_t kConnServerVersion = 8;
inline constexpr std::int32_t kConnDatabaseName = 11;

// Values of the isolation level option.
inline constexpr std::intptr_t kReadCommitted = 0;
inline constexpr std::intptr_t kRepeatableRead = 1;

using dbx::ErrorText;
using dbx::Held;

// The driver library beside this program: <directory of the executable>/libdbexpbwk.so.
std::string DefaultDriverPath();

// Loads the library at `path` (kept loaded for the life of the process) and
// asks its export for a driver. On failure returns nothing and says why in
// `error`.
Held<ISQLDriver> LoadDriver(const std::string& path, std::string& error);

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_DRIVER_HOST_H
