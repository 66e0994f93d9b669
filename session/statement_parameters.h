// Sending a statement with parameter values: the values travel apart from
// the text, through the unnamed statement of the extended protocol, so that
// nothing of them is ever read as SQL (and a connection pooler in
// transaction mode can pass the statement on).
#ifndef BWK_SESSION_STATEMENT_PARAMETERS_H
#define BWK_SESSION_STATEMENT_PARAMETERS_H

#include <string>
#include <vector>

#include "convert/parameter_markers.h"
#include "convert/parameter_value.h"
#include "libpq/libpq_entries.h"

namespace bwk {

// The server's type number of bytea, the one type the driver names: byte
// values go in binary form. Every other value goes as text of unknown type,
// which the server infers from the statement as it does for "$1".
inline constexpr Oid kByteaOid = 17;

// How the server of `handle` reads plain string literals: with
// standard_conforming_strings off, a backslash escapes in them. Without a
// connection, the server's default (on).
MarkerSyntax MarkerSyntaxOf(PGconn* handle);

// Sends `sql`, whose numbered markers $1 ... $n match `values` in order,
// with PQexecParams. Results come back as text. Returns what the client
// library returned: a result, or null when it returned none.
PGresult* ExecWithParameters(PGconn* handle, const std::string& sql,
                             const std::vector<const ParameterValue*>& values);

}  // namespace bwk

#endif  // BWK_SESSION_STATEMENT_PARAMETERS_H
