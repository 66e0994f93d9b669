#include "session/connect_server.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "common/messages.h"
#include "convert/code_page.h"
#include "convert/connection_defaults.h"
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

// The driver's default keywords that the loaded client library knows and the
// user has not set in the environment or a service file: the library's own
// list of its keywords, with the values it would take from those, says both.
// A keyword's compiled-in default is not the user's.
std::string LibraryConnectionDefaults() {
  const std::unique_ptr<PQconninfoOption, void (*)(PQconninfoOption*)> options(
      Libpq.PQconndefaults(), Libpq.PQconninfoFree);
  if (!options) return {};
  std::vector<LibraryKeyword> library;
  for (const PQconninfoOption* o = options.get(); o->keyword; ++o) {
    const bool userSet =
        o->val && *o->val && (!o->compiled || std::strcmp(o->val, o->compiled) != 0);
    library.push_back({o->keyword, userSet});
  }
  return DefaultConnectionSettings(library);
}

}  // namespace

Result<PGconn*> ConnectServer(const ServerAddress& address, std::string_view user,
                              std::string_view password) {
  if (!LoadLibpq().Ok()) return Status::Error(std::string(MessageText(kMsgLibpqNotLoadable)));
  if (Status known = CheckKeywordsKnown(address.Keywords); !known.Ok()) return known;
  // No startup options of the driver's own: a pooler refuses those (and
  // would not keep them on every server connection it hands out), and the
  // conversions read whatever date style, float text and money the server
  // sends. A host's PGOPTIONS reaches the server as the client library
  // sends it for any program.
  const char* hostOptions = std::getenv("PGOPTIONS");
  // The driver's defaults come first: the client library takes the last
  // setting of a keyword, so every later one overrides them.
  std::string own = BuildConnectionText(address, user, password, {},
                                        HostClientEncoding(hostOptions));
  std::string text = LibraryConnectionDefaults();
  text.reserve(text.size() + 1 + own.size());
  if (!text.empty()) text += ' ';
  text += own;
  Wipe(own);
  PGconn* handle = Libpq.PQconnectdb(text.c_str());
  Wipe(text);
  if (handle && Libpq.PQstatus(handle) == CONNECTION_OK) return handle;
  Status failure = ClientLibraryFailure(Libpq.PQerrorMessage(handle));
  if (handle) Libpq.PQfinish(handle);
  return failure;
}

}  // namespace bwk
