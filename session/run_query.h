// Running one statement on a server connection and judging its status. Every
// statement the driver sends for itself goes through these two.
#ifndef BWK_SESSION_RUN_QUERY_H
#define BWK_SESSION_RUN_QUERY_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "convert/parameter_value.h"
#include "libpq/libpq_entries.h"

namespace bwk {

// Bit k set: result status k (PGRES_EMPTY_QUERY = 0 ... PGRES_FATAL_ERROR = 7)
// counts as success.
using AcceptedStatuses = std::uint8_t;
inline constexpr AcceptedStatuses kAcceptCommandOk = 1u << PGRES_COMMAND_OK;
inline constexpr AcceptedStatuses kAcceptTuplesOk = 1u << PGRES_TUPLES_OK;

struct ResultDeleter {
  void operator()(PGresult* r) const noexcept;
};
// A client-library result released with PQclear when dropped.
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

// Sends `sql` on `handle`, with the parameter values `values` for its
// markers $1 ... $n when there are any (session/statement_parameters.h).
// True when the status is accepted. `result` holds the result whatever the
// outcome (or null); `error` is emptied first and receives the reason on
// failure. Never raises.
bool RunQuery(PGconn* handle, const std::string& sql, AcceptedStatuses accepted, ResultPtr& result,
              std::string& error, const std::vector<const ParameterValue*>& values = {});

// The same, for statements whose rows are not wanted.
bool RunStatement(PGconn* handle, const std::string& sql, AcceptedStatuses accepted,
                  std::string& error, const std::vector<const ParameterValue*>& values = {});

// Text with trailing blanks and control characters removed.
std::string TrimRight(const char* text);

}  // namespace bwk

#endif  // BWK_SESSION_RUN_QUERY_H
