// Running a host's statement so that a text run again reuses a statement
// prepared on the server connection: parsed and planned once there instead
// of at every execution.
#ifndef BWK_SESSION_STATEMENT_REUSE_H
#define BWK_SESSION_STATEMENT_REUSE_H

#include <string>
#include <vector>

#include "convert/parameter_markers.h"
#include "convert/parameter_value.h"
#include "libpq/libpq_entries.h"
#include "session/server_session.h"
#include "session/statement_parameters.h"

namespace bwk {

// Whether a statement text may be kept prepared: one statement that the
// server plans (SELECT, INSERT, UPDATE, DELETE, MERGE, WITH, VALUES,
// TABLE), without a numbered parameter when it has no values. Everything
// else (transaction control, SET, COPY, DDL, several statements in one
// text) gains nothing from a kept plan or cannot be prepared, and goes as
// before.
bool MayKeepPrepared(const std::string& text, bool hasValues, MarkerSyntax syntax);

// Runs the host's statement `text` on `handle`, the session's server
// connection: with `values` for its markers $1 ... $n, or without values
// exactly as written. The first run of a text sends it as before (PQexec,
// or PQexecParams through the unnamed statement); a second run prepares it
// under a name of the session's (prepare and execution in one request) and
// later runs execute that statement. What the host sees is the same either
// way: the same result, or the server's failure for the statement. Returns
// what the client library returned: a result, or null (the reason is then
// the connection's).
//
// A prepared statement that the server no longer has (a pooler handed the
// request to another server connection, or a host deallocated it) or whose
// result columns changed since ("cached plan must not change result type")
// is prepared again and run when the connection was outside a transaction
// block, where the failed attempt changed nothing; inside one the failure
// stands, as the server has aborted the transaction. Through a pooler (the
// server's process id differs from the one the client library was given)
// statements are reused only outside transaction blocks, and not at all
// once the pooler has shown that it hands requests to other server
// connections (transaction pooling).
PGresult* RunHostStatement(ServerSession& session, PGconn* handle, const std::string& text,
                           const std::vector<const ParameterValue*>& values,
                           const StatementReading& reading);

// What a statement the host ran, whichever way, means for the prepared
// statements: a change of schema (its command tag CREATE, ALTER, DROP,
// ...) or a text of several statements forgets them all (their DEALLOCATE
// queued), so that none runs with a plan of the old schema, and so does a
// rollback that may undo such a change (PreparedStatements::NoteRollback);
// the host's own DEALLOCATE ALL or DISCARD ALL forgets them as gone.
void NoteStatementForReuse(ServerSession& session, const char* commandTag, const std::string& text,
                           MarkerSyntax syntax);

}  // namespace bwk

#endif  // BWK_SESSION_STATEMENT_REUSE_H
