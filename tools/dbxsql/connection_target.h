// Where dbxsql connects, worked out as psql does it: from a connection URI
// (postgresql://...), a key=value connection string, the -h, -p, -d and -U
// options and the PGHOST, PGHOSTADDR, PGPORT, PGDATABASE and PGUSER
// variables, turned into the server name the driver reads
// (HOST[:PORT]/DATABASE?KEYWORD=VALUE&...). Pure functions: the
// environment comes in as a lookup.
#ifndef BWK_TOOLS_DBXSQL_CONNECTION_TARGET_H
#define BWK_TOOLS_DBXSQL_CONNECTION_TARGET_H

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bwk::dbxsql {

// The settings of a URI or a connection string; empty: not given.
struct ConnectionParts {
  std::string host;
  std::string hostaddr;
  std::string port;
  std::string dbname;
  std::string user;
  std::string password;
  // Every other keyword, in the order given, for the server name's keyword part.
  std::vector<std::pair<std::string, std::string>> keywords;
};

// Whether `text` is a URI (postgresql:// or postgres://) or, as psql judges
// a database name, a connection string (it holds an "=").
bool IsConnectionUri(const std::string& text);
bool IsConnectionString(const std::string& text);

// postgresql://[USER[:PASSWORD]@][HOST][:PORT][,HOST[:PORT]...][/DBNAME][?KEYWORD=VALUE&...]
// with %XX escapes anywhere and an IPv6 host in brackets. Nothing, with the
// reason in `error`, for a malformed one.
std::optional<ConnectionParts> ParseConnectionUri(const std::string& uri, std::string& error);

// KEYWORD=VALUE KEYWORD=VALUE ..., a value in single quotes when it holds
// blanks, a backslash before a quote or backslash inside, as libpq reads it.
std::optional<ConnectionParts> ParseConnectionString(const std::string& text, std::string& error);

// What the command line says about the server; empty: not given.
struct TargetRequest {
  std::string server = {};  // --server: a server name, a URI or a connection string
  std::string host = {};    // -h
  std::string port = {};    // -p
  std::string dbname = {};  // -d, or the first argument: a name, a URI or a connection string
  std::string user = {};    // -U, or the second argument
};

struct ConnectionTarget {
  bool named = false;      // false: nothing names a server (a throwaway one starts)
  std::string serverName;  // in dbxsql's form, for --server and the user's eyes
  std::string user;
  std::string password;  // from a URI or connection string; else empty
  bool hasPassword = false;
};

using EnvironmentLookup = std::function<const char*(const char*)>;

// Combines `request` with the environment. A URI or connection string wins
// over -h, -p and -U, which win over the PG variables (as in psql); the
// database defaults to the user's name and the host to localhost. A server
// name in dbxsql's own form is taken whole and goes with none of -h, -p, -d.
// The user is, the same way, the URI's, -U, PGUSER, else `loginName`.
// Nothing, with the reason in `error`, when the parts do not fit together.
std::optional<ConnectionTarget> ResolveTarget(const TargetRequest& request,
                                              const EnvironmentLookup& environment,
                                              const std::string& loginName, std::string& error);

// The server name, in dbxsql's form, for these settings: HOST (an IPv6
// address in brackets), ":PORT" when there is one, "/DATABASE" with "%",
// "?" and "/" escaped, then the keywords after "?" and between "&", each
// value with "%" and "&" escaped.
std::string ServerNameOf(const std::string& host, const std::string& port,
                         const std::string& dbname,
                         const std::vector<std::pair<std::string, std::string>>& keywords);

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_CONNECTION_TARGET_H
