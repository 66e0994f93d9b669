// Running one statement on a server connection and judging its status. Every
// statement the driver sends for itself goes through these two.
#ifndef BWK_SESSION_RUN_QUERY_H
#define BWK_SESSION_RUN_QUERY_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/status.h"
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
// The result when its status is accepted; else the failure with the
// server's or the client library's reason.
Result<ResultPtr> RunQuery(PGconn* handle, const std::string& sql, AcceptedStatuses accepted,
                           const std::vector<const ParameterValue*>& values = {});

// What the client library returned for a statement sent on `handle` (a
// result, taken over, or null), judged as RunQuery judges it.
Result<ResultPtr> JudgeResult(PGconn* handle, PGresult* raw, AcceptedStatuses accepted);

// The same, for statements whose rows are not wanted.
Status RunStatement(PGconn* handle, const std::string& sql, AcceptedStatuses accepted,
                    const std::vector<const ParameterValue*>& values = {});

// Text with trailing blanks and control characters removed.
std::string TrimRight(const char* text);

// A failure that carries a message of the client library (PQerrorMessage,
// PQresultErrorMessage: the server's text or the library's own). The
// library ends its messages with a line break. Every failure the driver
// reports carries the message trimmed (ClientLibraryFailure), with one
// exception: a command's execute hands on the message for the host's
// statement exactly as the library gives it, line break included
// (StatementFailureAsGiven), as hosts have always read it there. The two
// functions below are the whole of that difference. (A reason the driver
// puts inside a text of its own is trimmed too, except in the type
// catalogue's kMsgTypesInfo, which has always held it untrimmed.)
Status ClientLibraryFailure(const char* message);
Status StatementFailureAsGiven(const char* message);

}  // namespace bwk

#endif  // BWK_SESSION_RUN_QUERY_H
