// Turning the host's server name, user and password into a client-library
// connection text.
#ifndef BWK_CONVERT_SERVER_NAME_H
#define BWK_CONVERT_SERVER_NAME_H

#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"
#include "convert/server_name_keywords.h"

namespace bwk {

struct ServerAddress {
  std::string Host;
  std::string Port;
  std::string Database;
  // The keyword part's settings, in the order given.
  std::vector<ConnectionKeyword> Keywords = {};
};

// Splits "host:port/database?keyword=value&keyword=value". The first "?"
// starts the keyword part (ParseKeywordPart), which may be absent. Before
// it, the last "/" ends the host and port, and the last ":" before that "/"
// starts the port; host and port are taken as written (an IPv6 address is
// written without brackets, its port after one more ":"; several hosts and
// ports are lists joined by commas). The database, after the "/", has its
// escapes decoded (DecodeServerNameEscapes), so "%3F" writes a "?" and
// "%2F" a "/". Without a "/", everything before the "?" is the database and
// the host is "localhost" (when the database is not empty). Fails as
// ParseKeywordPart does, and with message 65351 naming the database as
// written when it holds "%00".
Result<ServerAddress> ParseServerName(std::string_view serverName);

// Writes `value` in the client library's quoted form: single quotes around
// it and a backslash before every quote and backslash inside, so no value
// can add or change a setting.
std::string QuoteConnectionValue(std::string_view value);

// The keyword=value text for host, port, user, password and dbname (each only
// when not empty, a blank before every setting but host), followed by
// `options` and `clientEncoding` when they are not empty, and last the
// address's keywords, each value quoted, even when empty. The client library
// takes the last setting of a keyword, so a keyword of the server name
// overrides a default the driver writes before it.
std::string BuildConnectionText(const ServerAddress& address, std::string_view user,
                                std::string_view password, std::string_view options,
                                std::string_view clientEncoding = {});

}  // namespace bwk

#endif  // BWK_CONVERT_SERVER_NAME_H
