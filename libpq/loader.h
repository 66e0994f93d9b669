// Finding, checking, loading and unloading the client library.
#ifndef BWK_LIBPQ_LOADER_H
#define BWK_LIBPQ_LOADER_H

#include <string>

#include "common/status.h"
#include "libpq/libpq_entries.h"

namespace bwk {

// The client library's file name, "libpq.so.5" while the driver is loaded.
extern std::string LibpqFileName;

// Searches the driver's and the program's directories and the elements of
// PATH, then the platform's library places, for an acceptable client
// library: the full path of the first file called `name`, when it passes the
// check. Fails when no place holds one (kMsgLibpqNotFound), when the first
// one found is another library (kMsgLibpqWrongVersion), or when it is no
// readable shared object (kMsgLibpqInternal).
Result<std::string> FindLibpq(const std::string& name);

// True when the file at `path` is the client library of the major release
// the driver needs (on ELF systems: a shared object for this architecture
// whose soname is "libpq.so.5"), false when it is another library. Fails
// (kMsgLibpqInternal) when it is no readable shared object.
Result<bool> CheckLibpqVersion(const std::string& path);

// Makes sure the library is loaded and `Libpq` filled. An empty `path`
// searches; a non-empty one loads that file without searching or checking.
// On failure nothing stays loaded and the status says why. Safe to call from
// several threads at once.
Status LoadLibpq(const std::string& path = {});

// Frees the library and empties the table. Fails (kMsgLibpqNotUnloaded),
// leaving it loaded, when the system refuses.
Status UnloadLibpq();

}  // namespace bwk

#endif  // BWK_LIBPQ_LOADER_H
