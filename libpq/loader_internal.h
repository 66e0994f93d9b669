// Loader pieces that the unit tests reach directly.
#ifndef BWK_LIBPQ_LOADER_INTERNAL_H
#define BWK_LIBPQ_LOADER_INTERNAL_H

#include <string>
#include <vector>

namespace bwk {

// The soname an acceptable client library carries.
inline constexpr const char* kLibpqSoname = "libpq.so.5";

// The platform's library places, searched when "." and PATH hold no
// candidate: the elements of LD_LIBRARY_PATH, the directory of the libpq the
// driver was built against, then the system's standard directories.
std::vector<std::string> LibpqFallbackDirectories();

// FindLibpq with the fallback directories given instead of read from the
// system.
void FindLibpqIn(const std::string& name, const std::vector<std::string>& fallbackDirectories,
                 std::string& path);

}  // namespace bwk

#endif  // BWK_LIBPQ_LOADER_INTERNAL_H
