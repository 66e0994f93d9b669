// The server names dbxsql understands, and the text it hands the driver for
// each. The driver reads HOST:PORT/DATABASE, taking the last ":" before the
// "/" as the start of the port, and a name without "/" as a database on
// localhost; so a mistyped "HOST:PORT" would silently become a database
// name, and an IPv6 address needs brackets to be told from its port. Each
// form may end in the driver's keyword part, "?KEYWORD=VALUE&...".
#ifndef BWK_TOOLS_DBXSQL_SERVER_NAME_FORM_H
#define BWK_TOOLS_DBXSQL_SERVER_NAME_FORM_H

#include <optional>
#include <string>

namespace bwk::dbxsql {

// The forms, joined by `separator`, for --help and for refusals.
std::string ServerNameForms(const char* separator);

// The driver's text for `given`: the same, except that an address in
// brackets loses them ("[::1]:5432/db" becomes "::1:5432/db", "[::1]/db"
// "::1:/db"); the keyword part, from the first "?", is passed on as it is
// for the driver to judge. Nothing, with the reason in `error`, for a name
// that has a host and port but no database, or brackets that do not close.
std::optional<std::string> DriverServerName(const std::string& given, std::string& error);

// What names the server in `given`, for the user's eyes: the part before the
// last "/" (the keyword part left out), or "localhost" for a name that is
// only a database.
std::string ServerAddressText(const std::string& given);

}  // namespace bwk::dbxsql

#endif  // BWK_TOOLS_DBXSQL_SERVER_NAME_FORM_H
