#include "session/connect_server.h"

#include <cstdlib>
#include <cstring>

#include "common/messages.h"
#include "libpq/loader.h"
#include "session/run_query.h"

namespace bwk {
namespace {

// Overwrites a text's bytes so that a secret does not linger in freed memory.
void Wipe(std::string& s) {
  volatile char* p = s.data();
  for (std::size_t i = 0; i < s.size(); ++i) p[i] = 0;
  s.clear();
}

}  // namespace

bool ConnectServer(PGconn*& handle, const ServerAddress& address, std::string_view user,
                   std::string_view password, std::string& error) {
  if (!LoadLibpq()) {
    error = MessageText(kMsgLibpqNotLoadable);
    return false;
  }
  std::string text =
      BuildConnectionText(address, user, password, SessionOptions(std::getenv("PGOPTIONS")));
  handle = Libpq.PQconnectdb(text.c_str());
  Wipe(text);
  if (handle && Libpq.PQstatus(handle) == CONNECTION_OK) return true;
  error = TrimRight(Libpq.PQerrorMessage(handle));
  if (handle) Libpq.PQfinish(handle);
  handle = nullptr;
  return false;
}

}  // namespace bwk
