// Opening a server connection from the parts of a server name.
#ifndef BWK_SESSION_CONNECT_SERVER_H
#define BWK_SESSION_CONNECT_SERVER_H

#include <string>
#include <string_view>

#include "libpq/libpq_entries.h"
#include "convert/server_name.h"

namespace bwk {

// Opens the connection. On success `handle` receives it and `error` is left
// alone; on failure `handle` is null (or untouched when the client library
// cannot be loaded) and `error` holds the reason without its line break. The
// connection text, which holds the password, is wiped before returning.
bool ConnectServer(PGconn*& handle, const ServerAddress& address, std::string_view user,
                   std::string_view password, std::string& error);

}  // namespace bwk

#endif  // BWK_SESSION_CONNECT_SERVER_H
