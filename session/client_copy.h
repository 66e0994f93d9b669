// COPY ... TO STDOUT and COPY ... FROM STDIN: the driver has no way to hand
// a host the data of a copy or to take it from one, so a copy the server
// starts towards the client is ended at once.
#ifndef BWK_SESSION_CLIENT_COPY_H
#define BWK_SESSION_CLIENT_COPY_H

#include <string>
#include <string_view>

#include "common/status.h"
#include "session/run_query.h"

namespace bwk {

inline constexpr std::string_view kClientCopyText =
    "COPY to or from the client is not supported; use COPY with a file on the server, or "
    "INSERT and SELECT statements.";

// Ends the copy that `started` (a result of status copy in, copy out or copy
// both) began on `conn`: a copy from the client is ended with an error, a
// copy to the client is read to its end and dropped, and every result that
// follows is read, so that the connection is ready for the next statement.
// Returns the statement's failure for the host: kClientCopyText.
Status EndClientCopy(PGconn* conn, ResultPtr started);

}  // namespace bwk

#endif  // BWK_SESSION_CLIENT_COPY_H
