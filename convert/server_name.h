// Turning the host's server name, user and password into a client-library
// connection text.
#ifndef BWK_CONVERT_SERVER_NAME_H
#define BWK_CONVERT_SERVER_NAME_H

#include <string>
#include <string_view>

namespace bwk {

struct ServerAddress {
  std::string Host;
  std::string Port;
  std::string Database;
};

// Splits "host:port/database". Without a "/", the whole name is the
// database and the host is "localhost" (when the name is not empty).
ServerAddress ParseServerName(std::string_view serverName);

// Writes `value` in the client library's quoted form: single quotes around
// it and a backslash before every quote and backslash inside, so no value
// can add or change a setting.
std::string QuoteConnectionValue(std::string_view value);

// The keyword=value text for host, port, user, password and dbname (each only
// when not empty, a blank before every setting but host), followed by
// `options` and `clientEncoding` when they are not empty.
std::string BuildConnectionText(const ServerAddress& address, std::string_view user,
                                std::string_view password, std::string_view options,
                                std::string_view clientEncoding = {});

}  // namespace bwk

#endif  // BWK_CONVERT_SERVER_NAME_H
