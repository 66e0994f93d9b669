// Finding, checking, loading and unloading the client library.
#ifndef BWK_LIBPQ_LOADER_H
#define BWK_LIBPQ_LOADER_H

#include <string>

#include "libpq/libpq_entries.h"

namespace bwk {

// The client library's file name, "libpq.so.5" while the driver is loaded.
extern std::string LibpqFileName;
// The text of the loader's last failure; empty after a step that succeeded.
extern std::string LibpqLastError;

// Searches "." and the elements of PATH, then the platform's library places,
// for an acceptable client library. `path` receives its full path or empty
// text. Raises BWKException when the first existing candidate is no readable
// shared object.
void FindLibpq(const std::string& name, std::string& path);

// True when the file at `path` is an ELF shared object for this architecture
// whose soname is "libpq.so.5". Raises BWKException when it is no readable
// ELF shared object.
bool CheckLibpqVersion(const std::string& path);

// Makes sure the library is loaded and `Libpq` filled. An empty `path`
// searches; a non-empty one loads that file without searching or checking.
// Safe to call from several threads at once.
bool LoadLibpq(const std::string& path = {});

// LoadLibpq with an empty path, for a caller that reports why it failed: on
// failure `reason` receives the loader's reason (the text LibpqLastError
// holds after that attempt, or the text of the BWKException a file that is
// no readable library raises). Raises nothing.
bool LoadLibpqExplained(std::string& reason);

// Frees the library and empties the table.
void UnloadLibpq();

}  // namespace bwk

#endif  // BWK_LIBPQ_LOADER_H
