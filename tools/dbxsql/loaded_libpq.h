// The client library the driver loaded into this process, found without
// loading another copy: one half per system (loaded_libpq_posix.cpp,
// loaded_libpq_windows.cpp).
#ifndef BWK_TOOLS_DBXSQL_LOADED_LIBPQ_H
#define BWK_TOOLS_DBXSQL_LOADED_LIBPQ_H

namespace bwk::dbxsql {

// The address of the entry point `name` of the client library already in
// the process, or null when none is loaded or it lacks that entry.
void* LoadedLibpqEntry(const char* name);

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_LOADED_LIBPQ_H
