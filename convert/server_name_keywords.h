// The keyword part of a server name: the client library's connection
// keywords that a host sets after the database, in the form of a URI query
// ("srv/sales?sslmode=verify-full&sslrootcert=C:\certs\ca.pem"), and the
// escapes that keep a database name or a value holding a special character
// reachable.
#ifndef BWK_CONVERT_SERVER_NAME_KEYWORDS_H
#define BWK_CONVERT_SERVER_NAME_KEYWORDS_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"

namespace bwk {

struct ConnectionKeyword {
  std::string Name;
  std::string Value;
};

// `text` with every "%" followed by two hexadecimal digits (either case)
// replaced by the byte they give, as in a URI: "%3F" is "?", "%26" "&",
// "%25" "%". Any other "%" stands for itself, so a name such as "100%"
// needs no escape. Nothing for "%00": no C string can carry that byte.
std::optional<std::string> DecodeServerNameEscapes(std::string_view text);

// Whether the keyword part may set `keyword`. It may not set what the rest of
// the server name and the connect call give (host, hostaddr, port, dbname,
// user, password), what the driver's session relies on (options), what
// would open another kind of connection (replication) or take all of these
// from elsewhere (service, servicefile), nor a secret (sslpassword), as
// server names are shown and logged where passwords are not. Every other
// keyword only says how to reach and trust the server the host named.
bool ServerNameMaySet(std::string_view keyword);

// Splits `part` (what follows the "?") at each "&" into keyword=value
// settings, in order; empty pieces are skipped. A keyword is letters, digits
// and "_"; its value is everything after the first "=", escapes decoded (see
// DecodeServerNameEscapes), and may be empty. Failures, with message 65351
// naming what is wrong as written: a piece without "=" or without a keyword
// (the piece), a keyword of any other character (the keyword), a value with
// "%00" (the piece). A keyword ServerNameMaySet refuses fails with message
// 65353 naming it, before its value is read. Whether the client library
// knows a keyword is not decided here.
Result<std::vector<ConnectionKeyword>> ParseKeywordPart(std::string_view part);

}  // namespace bwk

#endif  // BWK_CONVERT_SERVER_NAME_KEYWORDS_H
