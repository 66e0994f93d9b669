// Judging a client library by the strings of its version resource, as
// Windows files carry them. Pure, so that every platform tests it.
#ifndef BWK_LIBPQ_VERSION_STRINGS_H
#define BWK_LIBPQ_VERSION_STRINGS_H

#include <map>
#include <string>
#include <vector>

namespace bwk {

// The names of the version strings the check reads.
const std::vector<std::string>& LibpqVersionStringNames();

// True when ProductName is "PostgreSQL", FileDescription "PostgreSQL Access
// Library" and InternalName "libpq", exactly, and ProductVersion names
// release 10 or later ("10.23", "15.18", "18.1", "16beta2"). Older clients
// speak a protocol that servers in service dropped and cannot log in with
// scram passwords, so they are refused like any other product.
bool IsAcceptableLibpqVersion(const std::map<std::string, std::string>& strings);

}  // namespace bwk

#endif  // BWK_LIBPQ_VERSION_STRINGS_H
