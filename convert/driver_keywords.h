// The keywords of a server name's keyword part that the driver keeps for
// itself: settings of the driver's own, which the client library would not
// know, taken out before the rest goes to it.
#ifndef BWK_CONVERT_DRIVER_KEYWORDS_H
#define BWK_CONVERT_DRIVER_KEYWORDS_H

#include <chrono>
#include <cstddef>
#include <vector>

#include "common/status.h"
#include "convert/server_name_keywords.h"

namespace bwk {

// How long a statement waits for its server before the driver checks that
// the server still answers, and how often it checks after that, when the
// host sets nothing (see session/server_watch.h).
inline constexpr std::chrono::seconds kDefaultServerCheckInterval{30};
// The longest interval a host may set: a day.
inline constexpr std::chrono::seconds kLongestServerCheckInterval{86400};

// How many statements a connection keeps prepared on its server connection
// for statement texts run again (see session/statement_reuse.h), when the
// host sets nothing, and the most a host may set.
inline constexpr std::size_t kDefaultPreparedStatements = 64;
inline constexpr std::size_t kMostPreparedStatements = 1000;

struct DriverSettings {
  // server_check_interval: 0 turns the checks off.
  std::chrono::seconds ServerCheckInterval = kDefaultServerCheckInterval;
  // prepared_statements: 0 keeps none, every statement sent as text each
  // time.
  std::size_t PreparedStatements = kDefaultPreparedStatements;
};

// Moves the driver's own keywords out of `keywords` (the rest keep their
// order) into the settings; the last setting of a keyword counts. Fails
// with message 65351 naming the setting as "keyword=value" when a value is
// not a whole number of seconds from 0 to a day (server_check_interval),
// or not a count from 0 to kMostPreparedStatements (prepared_statements).
Result<DriverSettings> TakeDriverKeywords(std::vector<ConnectionKeyword>& keywords);

}  // namespace bwk

#endif  // BWK_CONVERT_DRIVER_KEYWORDS_H
