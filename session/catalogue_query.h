// Running the catalogue statements of the metadata requests, which hosts
// send again and again with other names: the names go as parameter values,
// so that one text serves every name of the same form, and that text is kept
// prepared on the server connection as a host's statement run again is
// (statement_reuse.h), planned there once instead of at every request.
#ifndef BWK_SESSION_CATALOGUE_QUERY_H
#define BWK_SESSION_CATALOGUE_QUERY_H

#include <string>
#include <vector>

#include "common/status.h"
#include "convert/parameter_value.h"
#include "session/run_query.h"
#include "session/server_session.h"

namespace bwk {

// Runs the catalogue statement `sql` with `values` for its markers $1 ...
// $n (texts, their types inferred by the server as for untyped literals) on
// the session's server connection, through the statement reuse: prepared
// from its second run on, unless prepared statements are off or the
// connection may not keep them. The rows, or the failure with the server's
// or the client library's reason, as RunQuery gives them.
Result<ResultPtr> RunCatalogueQuery(ServerSession& session, const std::string& sql,
                                    const std::vector<ParameterValue>& values);

}  // namespace bwk

#endif  // BWK_SESSION_CATALOGUE_QUERY_H
