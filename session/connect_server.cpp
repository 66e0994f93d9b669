#include "session/connect_server.h"

#include <cstdlib>
#include <cstring>

#include "common/messages.h"
#include "convert/code_page.h"
#include "libpq/loader.h"
#include "port/platform.h"
#include "session/connection_keywords.h"
#include "session/run_query.h"

namespace bwk {
namespace {

// Overwrites a text's bytes so that a secret does not linger in freed memory.
void Wipe(std::string& s) {
  volatile char* p = s.data();
  for (std::size_t i = 0; i < s.size(); ++i) p[i] = 0;
  s.clear();
}

// The client encoding the driver asks for: on Windows the host's ANSI code
// page, as every 8-bit text a host passes or reads is in it; nothing when the
// user names an encoding (PGCLIENTENCODING, or client_encoding in
// PGOPTIONS), when the code page has no server encoding, or elsewhere, where
// the client library's own default stands.
std::string HostClientEncoding(const char* hostOptions) {
  const auto codePage = platform::AnsiCodePage();
  if (!codePage) return {};
  if (const auto named = platform::ReadEnvironment("PGCLIENTENCODING"); named && !named->empty()) {
    return {};
  }
  if (hostOptions && OptionsSetClientEncoding(hostOptions)) return {};
  return std::string(EncodingForCodePage(*codePage).value_or(""));
}

}  // namespace

Result<PGconn*> ConnectServer(const ServerAddress& address, std::string_view user,
                              std::string_view password) {
  if (!LoadLibpq().Ok()) return Status::Error(std::string(MessageText(kMsgLibpqNotLoadable)));
  if (Status known = CheckKeywordsKnown(address.Keywords); !known.Ok()) return known;
  const char* hostOptions = std::getenv("PGOPTIONS");
  std::string text = BuildConnectionText(address, user, password, SessionOptions(hostOptions),
                                         HostClientEncoding(hostOptions));
  PGconn* handle = Libpq.PQconnectdb(text.c_str());
  Wipe(text);
  if (handle && Libpq.PQstatus(handle) == CONNECTION_OK) return handle;
  Status failure = ClientLibraryFailure(Libpq.PQerrorMessage(handle));
  if (handle) Libpq.PQfinish(handle);
  return failure;
}

}  // namespace bwk
