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

// How to read the statement texts of `handle`: whether a backslash escapes
// in plain string literals (standard_conforming_strings off), and the client
// encoding whose characters the text is written in. Without a connection,
// the server's default (standard strings) and single bytes.
MarkerSyntax MarkerSyntaxOf(PGconn* handle);

// The same with the two settings' texts as the server reported them ("" for
// one it did not), read once for all that running a statement needs. The
// texts belong to the client library and are valid until it receives the
// next result.
struct StatementReading {
  MarkerSyntax syntax;
  const char* encoding = "";
  const char* conformingStrings = "";
};
StatementReading ReadingOf(PGconn* handle);

// The arrays the client library takes for the values of markers $1 ... $n,
// pointing into the values, which must outlive them.
struct ParameterArrays {
  explicit ParameterArrays(const std::vector<const ParameterValue*>& values);
  int Count() const { return static_cast<int>(types.size()); }

  std::vector<Oid> types;  // 0 (inferred by the server) or bytea
  std::vector<const char*> data;
  std::vector<int> lengths;
  std::vector<int> formats;  // 0 text, 1 binary
};

// Sends `sql`, whose numbered markers $1 ... $n match `values` in order,
// with PQexecParams. Results come back as text. Returns what the client
// library returned: a result, or null when it returned none.
PGresult* ExecWithParameters(PGconn* handle, const std::string& sql,
                             const std::vector<const ParameterValue*>& values);

// The same, without waiting for the results (PQsendQueryParams): true when
// the statement was sent, and its results are then read with PQgetResult.
bool SendWithParameters(PGconn* handle, const std::string& sql,
                        const std::vector<const ParameterValue*>& values);

// Prepares `sql` as the unnamed statement with the types the values will be
// sent with, so that its description matches the statement run later with
// SendWithParameters, and describes it: the description (PQdescribePrepared's
// result), the prepare's failure, or null when the client library returned
// no result (the reason is then the connection's). Both go in one request,
// ended by one sync, where the client library has pipeline mode (14 and
// later): a pooler in transaction pooling may hand each request ending in a
// sync to another server connection, whose unnamed statement is another
// client's. An older library sends them one after the other.
PGresult* DescribeWithParameters(PGconn* handle, const std::string& sql,
                                 const std::vector<const ParameterValue*>& values);

}  // namespace bwk

#endif  // BWK_SESSION_STATEMENT_PARAMETERS_H
