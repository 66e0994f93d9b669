// Opening a server connection from the parts of a server name.
#ifndef BWK_SESSION_CONNECT_SERVER_H
#define BWK_SESSION_CONNECT_SERVER_H

#include <string>
#include <string_view>

#include "common/status.h"
#include "convert/server_name.h"
#include "libpq/libpq_entries.h"

namespace bwk {

// Opens the connection: the client library's connection, which the caller
// then owns, or the reason it failed, without its line break. The
// connection text, which holds the password, is wiped before returning.
Result<PGconn*> ConnectServer(const ServerAddress& address, std::string_view user,
                              std::string_view password);

}  // namespace bwk

#endif  // BWK_SESSION_CONNECT_SERVER_H
