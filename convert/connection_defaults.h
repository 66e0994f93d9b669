// The connection keywords the driver sets by default, so that a server or a
// network that stops answering never holds a host for ever.
#ifndef BWK_CONVERT_CONNECTION_DEFAULTS_H
#define BWK_CONVERT_CONNECTION_DEFAULTS_H

#include <span>
#include <string>
#include <string_view>

namespace bwk {

struct ConnectionDefault {
  std::string_view Keyword;
  std::string_view Value;
};

// The defaults, in the client library's keywords:
// - connect_timeout: a connect gives up on a server after 10 seconds (for
//   each host of a list), where the client library waits for ever;
// - keepalives: TCP keepalive probes start after 60 idle seconds and come
//   every 10 seconds, and 6 unanswered ones end the connection, so that a
//   wait on a server whose machine or network is gone ends after about two
//   minutes, where the system's defaults take more than two hours;
// - tcp_user_timeout (client library 12 and later, Linux): data the server
//   has not acknowledged for 120 seconds ends the connection.
inline constexpr ConnectionDefault kConnectionDefaults[] = {
    {"connect_timeout", "10"},     {"keepalives", "1"},       {"keepalives_idle", "60"},
    {"keepalives_interval", "10"}, {"keepalives_count", "6"}, {"tcp_user_timeout", "120000"},
};

// A keyword of the loaded client library, as its defaults (PQconndefaults)
// list it: whether the user already gave it a value (in the environment or
// a service file), which is then kept.
struct LibraryKeyword {
  std::string_view Keyword;
  bool UserSet = false;
};

// The keyword='value' text of the defaults that apply: those the library
// knows and the user has not set, separated by blanks; "" when none does.
// The text goes before everything else in a connection text, where any later
// setting of the same keyword overrides it.
std::string DefaultConnectionSettings(std::span<const LibraryKeyword> library);

}  // namespace bwk

#endif  // BWK_CONVERT_CONNECTION_DEFAULTS_H
