// The server name and the connection text built from it. The connection text
// is read back with the client library's own parser: every value must come
// back exactly as given, so no server name, user or password can add or
// change a setting, and the keyword part sets exactly the keywords it names
// (the last value of each), never one it may not set.
#include <libpq-fe.h>

#include <map>
#include <set>
#include <string>

#include "convert/server_name.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

std::map<std::string, std::string> ParsedSettings(const std::string& text) {
  std::map<std::string, std::string> settings;
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(text.c_str(), &error);
  bwk::fuzz::Require(options != nullptr, "the client library parses the connection text");
  for (PQconninfoOption* o = options; o->keyword; ++o) {
    if (o->val) settings[o->keyword] = o->val;
  }
  PQconninfoFree(options);
  return settings;
}

void RequireSetting(const std::map<std::string, std::string>& settings, const char* keyword,
                    const std::string& expected) {
  auto found = settings.find(keyword);
  if (expected.empty()) {
    bwk::fuzz::Require(found == settings.end(), "an empty value adds no setting");
  } else {
    bwk::fuzz::Require(found != settings.end() && found->second == expected,
                       "every value reads back unchanged");
  }
}

// The keywords the client library knows, as the driver asks for them.
const std::set<std::string>& KnownKeywords() {
  static const std::set<std::string> known = [] {
    std::set<std::string> names;
    PQconninfoOption* options = PQconndefaults();
    for (PQconninfoOption* o = options; o && o->keyword; ++o) names.insert(o->keyword);
    PQconninfoFree(options);
    return names;
  }();
  return known;
}

}  // namespace

// Input: server name, user and password separated by NUL bytes (the host
// passes C strings, so none of them can hold one).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input = bwk::fuzz::AsText(data, size);
  std::string parts[3];
  for (std::string& part : parts) {
    std::size_t nul = input.find('\0');
    part = input.substr(0, nul);
    input = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);
  }
  bwk::Result<bwk::ServerAddress> parsed = bwk::ParseServerName(parts[0]);
  if (!parsed.Ok()) return 0;
  const bwk::ServerAddress& address = *parsed;
  // The driver refuses a keyword the library does not know before it builds
  // the text.
  std::map<std::string, std::string> keywords;
  for (const bwk::ConnectionKeyword& k : address.Keywords) {
    if (!KnownKeywords().count(k.Name)) return 0;
    // The library's old spelling of sslmode, which it stores as sslmode.
    if (k.Name == "requiressl") return 0;
    bwk::fuzz::Require(bwk::ServerNameMaySet(k.Name), "no refused keyword is parsed");
    keywords[k.Name] = k.Value;
  }
  std::string text = bwk::BuildConnectionText(address, parts[1], parts[2], "");
  auto settings = ParsedSettings(text);
  for (const auto& [name, value] : keywords) {
    auto found = settings.find(name);
    bwk::fuzz::Require(found != settings.end() && found->second == value,
                       "every keyword's last value reads back unchanged");
  }
  RequireSetting(settings, "host", address.Host);
  RequireSetting(settings, "port", address.Port);
  RequireSetting(settings, "dbname", address.Database);
  RequireSetting(settings, "user", parts[1]);
  RequireSetting(settings, "password", parts[2]);
  for (const char* never : {"options", "hostaddr", "service", "replication"}) {
    RequireSetting(settings, never, "");
  }
  return 0;
}
