// Loader pieces that the unit tests reach directly.
#ifndef BWK_LIBPQ_LOADER_INTERNAL_H
#define BWK_LIBPQ_LOADER_INTERNAL_H

#include <string>
#include <vector>

#include "common/status.h"

namespace bwk {

#ifdef _WIN32
// The client library's file name.
inline constexpr const char* kLibpqFileName = "libpq.dll";
#else
// The soname an acceptable client library carries, and its file name.
inline constexpr const char* kLibpqSoname = "libpq.so.5";
inline constexpr const char* kLibpqFileName = kLibpqSoname;
#endif

// The places searched before PATH: the directory of the driver's own
// library, then the host program's. They stand where the current directory
// stood in older searches: a library planted in whatever directory a user
// happens to work in must never load into the host.
std::vector<std::string> LibpqFirstDirectories();

// The platform's library places, searched when the first places and PATH
// hold no candidate: on Linux the elements of LD_LIBRARY_PATH, the directory
// of the libpq the driver was built against, then the system's standard
// directories; none on Windows.
std::vector<std::string> LibpqFallbackDirectories();

// FindLibpq with the first and fallback directories given instead of read
// from the system.
Result<std::string> FindLibpqIn(const std::string& name,
                                const std::vector<std::string>& firstDirectories,
                                const std::vector<std::string>& fallbackDirectories);

}  // namespace bwk

#endif  // BWK_LIBPQ_LOADER_INTERNAL_H
