// The driver as a host finds it: a library loaded by file name at run time,
// with one exported function that makes drivers.
#ifndef BWK_HOSTKIT_DRIVER_LIBRARY_H
#define BWK_HOSTKIT_DRIVER_LIBRARY_H

#include <string>

#include "dbxpress.h"
#include "hostkit/held.h"

namespace bwk::hostkit {

// The driver library's file name, and the name of its one export.
#if defined(_WIN32)
inline constexpr const char* kDriverFileName = "dbexpbwk.dll";
#else
inline constexpr const char* kDriverFileName = "libdbexpbwk.so";
#endif
inline constexpr const char* kDriverEntryName = "getSQLDriverPOSTGRESQL";

// Loads the library at `path` and returns its export. A path without a
// directory names a file in the current directory, never one the system
// would search for. The library stays loaded for the life of the process.
// On failure returns null and says why in `error`.
GetSQLDriverFunc LoadDriverEntry(const std::string& path, std::string& error);

// A driver from the export, which is given `vendorLib` and `resourceFile` as
// they are (null for the defaults). On failure returns nothing and says why
// in `error`.
Held<ISQLDriver> NewDriver(GetSQLDriverFunc entry, const char* vendorLib, const char* resourceFile,
                           std::string& error);

}  // namespace bwk::hostkit

#endif  // BWK_HOSTKIT_DRIVER_LIBRARY_H
